// The project file's container: an eight-byte magic, a version, a compression flag and two spare
// bytes, then the project's JSON document, compressed with raw DEFLATE. Files saved before the
// container existed are the JSON text alone, and are read as well.

export const PROJECT_MAGIC = 'KALVOREN';
export const PROJECT_EXT = '.kalvoren';

const HEADER_BYTES = 12;
const VERSION = 1;
const FLAG_DEFLATE = 1;
const FLAG_PLAIN = 0;

/**
 * The most text a project may unpack to. A project of 2000 clips is about 1 MB of JSON; without a
 * limit a file of a few kilobytes could unpack to gigabytes and take the editor down with it.
 */
export const MAX_PROJECT_TEXT_BYTES = 64 * 2 ** 20;

export const NOT_A_PROJECT = 'That file is not a Wavelorn project';
export const PROJECT_TOO_LARGE = `That project file is too large to open: it unpacks to more than ${MAX_PROJECT_TEXT_BYTES / 2 ** 20} MB`;

/** A file that could not be read as a project; the message is the one to show. */
export class ProjectFileError extends Error {}

/** The project's name: its file name without ".kalvoren", or without ".kalvoren.json" (older plain files). */
export function projectNameOf(fileName: string): string {
  return fileName.replace(/\.kalvoren(?:\.json)?$/i, '');
}

/** The bytes passed through a compression stream, failing once more than `cap` came out. */
async function streamed(
  bytes: Uint8Array<ArrayBuffer>,
  through: CompressionStream | DecompressionStream,
  cap: number,
): Promise<Uint8Array<ArrayBuffer>> {
  const reader = new Blob([bytes]).stream().pipeThrough<Uint8Array>(through).getReader();
  const chunks: Uint8Array[] = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.byteLength;
    if (total > cap) {
      await reader.cancel();
      throw new ProjectFileError(PROJECT_TOO_LARGE);
    }
    chunks.push(value);
  }
  const out = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.byteLength;
  }
  return out;
}

const hasDeflate = () => typeof CompressionStream === 'function';

/** The bytes of a project file holding `document`. */
export async function encodeProject(document: unknown): Promise<Uint8Array<ArrayBuffer>> {
  const text = new TextEncoder().encode(JSON.stringify(document));
  // Without a compressor the text goes in as it is; readers take both.
  const deflate = hasDeflate();
  const body = deflate ? await streamed(text, new CompressionStream('deflate-raw'), Infinity) : text;
  const file = new Uint8Array(HEADER_BYTES + body.byteLength);
  for (let i = 0; i < PROJECT_MAGIC.length; i++) file[i] = PROJECT_MAGIC.charCodeAt(i);
  file[8] = VERSION;
  file[9] = deflate ? FLAG_DEFLATE : FLAG_PLAIN;
  file.set(body, HEADER_BYTES);
  return file;
}

function hasMagic(bytes: Uint8Array): boolean {
  if (bytes.byteLength < HEADER_BYTES) return false;
  for (let i = 0; i < PROJECT_MAGIC.length; i++) if (bytes[i] !== PROJECT_MAGIC.charCodeAt(i)) return false;
  return true;
}

/**
 * The JSON document of a project file: the container's body, inflated when its flag says so, or
 * an older file's whole text (a leading byte order mark removed). The version byte is not read.
 * Fails with `ProjectFileError` on anything unreadable: damaged compression, text that is not
 * JSON, or more text than `MAX_PROJECT_TEXT_BYTES`.
 */
export async function decodeProject(file: ArrayBuffer | Uint8Array<ArrayBuffer>): Promise<unknown> {
  const bytes = file instanceof Uint8Array ? file : new Uint8Array(file);
  let text: Uint8Array<ArrayBuffer>;
  if (hasMagic(bytes) && bytes[9] === FLAG_DEFLATE) {
    try {
      text = await streamed(
        bytes.subarray(HEADER_BYTES),
        new DecompressionStream('deflate-raw'),
        MAX_PROJECT_TEXT_BYTES,
      );
    } catch (error) {
      if (error instanceof ProjectFileError) throw error;
      throw new ProjectFileError(NOT_A_PROJECT, { cause: error });
    }
  } else {
    text = hasMagic(bytes) ? bytes.subarray(HEADER_BYTES) : bytes;
    if (text.byteLength > MAX_PROJECT_TEXT_BYTES) throw new ProjectFileError(PROJECT_TOO_LARGE);
  }
  // The decoder drops a leading byte order mark.
  const json = new TextDecoder().decode(text);
  try {
    return JSON.parse(json) as unknown;
  } catch (error) {
    throw new ProjectFileError(NOT_A_PROJECT, { cause: error });
  }
}
