// What keeps a line the program reads from being numbers it can read, seen at a glance: a comma,
// which it never takes as a decimal point, or a letter no number has (only e and E, an exponent's,
// are in numbers).  Not the program's reading: the program's own report judges what it reads, and a
// line this passes may still fail.  'comma', 'letters' or null.
export function whyNotNumbers(line) {
  if (line.indexOf(',') >= 0) return 'comma';
  for (const character of line) {
    if (character === 'e' || character === 'E') continue;
    if (character.toLowerCase() !== character.toUpperCase()) return 'letters';
  }
  return null;
}
