// One HTTP/1.1 request written byte for byte on its own connection, for tests that send what no
// browser would: a stated size with no body behind it, a body without a stated size.
import net from 'node:net';

export interface RawAnswer {
  status: number;
  text: string;
}

/** Sends `head` (request line and headers, ending in an empty line) and `body`, and reads one answer. */
export function rawRequest(origin: string, head: string, body: Buffer | string = ''): Promise<RawAnswer> {
  const port = Number(new URL(origin).port);
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    let received = Buffer.alloc(0);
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
    socket.on('connect', () => socket.write(Buffer.concat([Buffer.from(head, 'latin1'), Buffer.from(body)])));
    socket.on('data', (chunk) => {
      received = Buffer.concat([received, chunk]);
      const done = answer();
      if (done) {
        socket.destroy();
        resolve(done);
      }
    });
    socket.on('error', reject);
    socket.on('close', () => reject(new Error(`the connection closed without an answer: ${received.toString()}`)));
  });
}
