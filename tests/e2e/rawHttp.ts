// One HTTP/1.1 request written byte for byte on its own connection, for tests that send what no
// browser would: a stated size with no body behind it, a body without a stated size, a body that
// never ends.
import net from 'node:net';

export interface RawAnswer {
  status: number;
  text: string;
}

/**
 * Sends `head` (request line and headers, ending in an empty line) and `body`, and reads one answer.
 * A body given as pieces is written piece by piece as the connection takes them, for as long as the
 * server reads; such a request is settled only once the server has also closed its side of the
 * connection, so a server that answers but goes on reading an endless body never settles it.
 */
export function rawRequest(
  origin: string,
  head: string,
  body: Buffer | string | Iterator<Buffer> = '',
): Promise<RawAnswer> {
  const port = Number(new URL(origin).port);
  const streamed = typeof body === 'object' && !Buffer.isBuffer(body);
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    let received = Buffer.alloc(0);
    let answered: RawAnswer | undefined;
    const answer = (): RawAnswer | undefined => {
      const end = received.indexOf('\r\n\r\n');
      if (end < 0) return undefined;
      const headers = received.subarray(0, end).toString('latin1');
      const length = Number(/\r\ncontent-length:\s*(\d+)/i.exec(headers)?.[1] ?? 0);
      if (received.length < end + 4 + length) return undefined;
      return {
        status: Number(headers.split(' ')[1]),
        text: received.subarray(end + 4, end + 4 + length).toString('utf8'),
      };
    };
    const writePieces = (pieces: Iterator<Buffer>): void => {
      for (;;) {
        if (answered || socket.destroyed) return;
        const next = pieces.next();
        if (next.done) return;
        if (!socket.write(next.value)) return void socket.once('drain', () => writePieces(pieces));
      }
    };
    socket.on('connect', () => {
      if (!streamed) return void socket.write(Buffer.concat([Buffer.from(head, 'latin1'), Buffer.from(body)]));
      socket.write(Buffer.from(head, 'latin1'));
      writePieces(body);
    });
    socket.on('data', (chunk) => {
      received = Buffer.concat([received, chunk]);
      answered ??= answer();
      if (answered && !streamed) {
        socket.destroy();
        resolve(answered);
      }
    });
    // A server that closes with our body unread resets the connection: that is its close.
    socket.on('error', (error) => {
      if (!answered) reject(error);
    });
    // The server's half of the connection ending is its close; ours follows.
    socket.on('end', () => {
      if (answered) resolve(answered);
    });
    socket.on('close', () => {
      if (answered) resolve(answered);
      else reject(new Error(`the connection closed without an answer: ${received.toString()}`));
    });
  });
}

/** A chunked body that never ends. */
export function* endlessChunks(): Iterator<Buffer> {
  const piece = Buffer.from(`4000\r\n${'x'.repeat(0x4000)}\r\n`);
  for (;;) yield piece;
}
