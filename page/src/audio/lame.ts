// The built-in LAME library, an entry of its own (lame.js) with nothing else in it, so that the
// same file can stand beside the program, where the page prefers it (see lameLocation.ts).
export { default } from 'wavelorn-lame';
