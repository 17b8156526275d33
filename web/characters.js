// Characters in JavaScript strings, which are UTF-16: a character outside the Basic Multilingual
// Plane (an emoji typed on a phone) is two units, a high surrogate and then a low one.
export const isHighSurrogate = (unit) => unit >= 0xd800 && unit <= 0xdbff;
export const isLowSurrogate = (unit) => unit >= 0xdc00 && unit <= 0xdfff;
