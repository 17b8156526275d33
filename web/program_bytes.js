// The program's bytes, from the base64 text the page holds in `element` (a data block): by the
// browser's own decoder where it has one, else a byte at a time.  The floor
// page the page is measured against decodes its program the same way.
export function programBytes(element) {
  const text = element.textContent.trim();
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index++) bytes[index] = binary.charCodeAt(index);
  return bytes;
}
