// Characters in JavaScript strings, which are UTF-16: a character outside the Basic Multilingual
// Plane (an emoji typed on a phone) is two units, a high surrogate and then a low one.
export const isHighSurrogate = (unit) => unit >= 0xd800 && unit <= 0xdbff;
export const isLowSurrogate = (unit) => unit >= 0xdc00 && unit <= 0xdfff;

// What Backspace types where the page applies text itself (line_editor.js's applyText takes it as a
// terminal does): DEL, built from its code so that the page's script holds no control character as
// it stands.
export const DELETE = String.fromCharCode(0x7f);

// A key that makes one character, not with Ctrl, Alt or Meta, and not an input method's: a keydown
// as the terminal describes it (terminal.js).  (The page's head keeps keys typed before its script
// runs by the same rule, written out there: web/index.html.)
export const isCharacterKey = (event) => event.type === 'keydown' && !event.ctrlKey && !event.altKey &&
  !event.metaKey && !event.composing && typeof event.key === 'string' && [...event.key].length === 1;
