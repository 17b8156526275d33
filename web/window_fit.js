// The page's layout where its stylesheet alone cannot make it, as the window it is seen in asks:
// - the status stands in a room as tall as the tallest of what it says during a run and at its
//   end, laid out unseen in the same place, so that nothing above it moves as it changes;
// - where the window is too small for the introduction above the terminal and a terminal of eight
//   lines (a phone upright or on its side, or one whose on-screen keyboard is open), the
//   introduction stands after the controls, below the window's edge with the footer, where the
//   status already says what to type: read in that order too;
// - with a phone's on-screen keyboard open, the window is what the keyboard leaves of it: the page
//   fills that (--seen-height, web/style.css), and once the window has become smaller, after the
//   terminal has brought the line being typed into view, the controls are scrolled up into view as
//   far as that line and the status's first line allow.  Pinching to zoom changes nothing: that
//   height is kept at the page's own scale, and nothing is scrolled while zoomed in.  Else (typing
//   at 400 % zoom, where a few lines fill the window) the line typed and the lines above it have
//   the window.
import { plainText, textNodes } from './texts.js';

// What the status's room is laid out from: every status of a run, and what Save says.
const STATUS_ROOM = ['waitingForNumbers', 'waitingForMore', 'commaTyped', 'lettersTyped', 'waitingForEnter',
  'done', 'noSolution', 'allSolutions', 'notANumber', 'commaNotRead', 'lettersNotRead', 'tooLarge', 'failed',
  'interrupted'];
// The windows too small for the introduction above the terminal.
const SMALL = '(max-width: 30em) and (max-height: 45em), (max-height: 30em)';
// How long after the window has become smaller the controls follow the line typed into view.
const FOLLOW_MS = 1000;

// { root, status, terminal, scheduler, words }: the page's root element, the status, the terminal
// (terminal.js), the page's scheduler and its words.
export function fitTheWindow({ root, status, terminal, scheduler, words }) {
  const byId = (id) => document.getElementById(id);
  const room = byId('status-room');
  for (const key of STATUS_ROOM) {
    const paragraph = document.createElement('p');
    for (const node of textNodes(document, words[key])) paragraph.appendChild(node);
    room.appendChild(paragraph);
  }
  const saved = document.createElement('p');
  saved.textContent = plainText(words.saved('rovnice-2000-01-01.txt'));
  room.appendChild(saved);

  const intro = document.querySelector('[data-text=intro]');
  const introPlace = { parent: intro.parentNode, before: intro.nextSibling };
  const small = matchMedia(SMALL);
  const placeIntro = () => {
    if (small.matches) document.body.insertBefore(intro, document.querySelector('footer'));
    else introPlace.parent.insertBefore(intro, introPlace.before);
  };
  placeIntro();
  if (small.addEventListener) small.addEventListener('change', placeIntro);
  else if (small.addListener) small.addListener(placeIntro);

  const viewport = window.visualViewport;
  const actions = document.querySelector('.actions');
  const line = byId('line');
  const keepControlsInView = (typedTop) => {
    const seenTop = viewport ? viewport.offsetTop : 0;
    const seen = viewport ? viewport.height : innerHeight;
    if (viewport && seen * viewport.scale < innerHeight - 1) root.style.setProperty('--seen-height', `${seen * viewport.scale}px`);
    else root.style.removeProperty('--seen-height');
    if (typedTop === undefined || (viewport && viewport.scale > 1.01)) return;
    const below = actions.getBoundingClientRect().bottom - (seenTop + seen);
    const above = Math.min(typedTop, status.getBoundingClientRect().top) - seenTop;
    if (below > 0 && above > 0) scrollBy(0, Math.min(Math.ceil(below), Math.floor(above)));
  };
  let resized = false;
  let seenHeight = viewport ? viewport.height : innerHeight;
  const seenChanged = () => {
    const height = viewport ? viewport.height : innerHeight;
    if (height < seenHeight - 1 && !resized) {
      resized = true;
      scheduler.after(FOLLOW_MS, () => {
        resized = false;
      });
    }
    seenHeight = height;
    keepControlsInView();
  };
  addEventListener('resize', seenChanged);
  if (viewport) viewport.addEventListener('resize', seenChanged);
  terminal.on('placed', () => {
    if (!resized) return;
    resized = false;
    keepControlsInView(line.getBoundingClientRect().top);
  });
}
