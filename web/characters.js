// Text a character at a time, where a character is a whole code point: a character outside the
// Basic Multilingual Plane (an emoji typed on a phone) is two UTF-16 units in a JavaScript string.

const isHighSurrogate = (unit) => unit >= 0xd800 && unit <= 0xdbff;
const isLowSurrogate = (unit) => unit >= 0xdc00 && unit <= 0xdfff;

// The text without its last character.
export function withoutLastCharacter(text) {
  const pair = text.length >= 2 && isLowSurrogate(text.charCodeAt(text.length - 1)) &&
    isHighSurrogate(text.charCodeAt(text.length - 2));
  return text.slice(0, pair ? -2 : -1);
}
