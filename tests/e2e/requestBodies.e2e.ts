// Browser mode judges a command on its headers before it reads the body: a request without the
// key, for an unknown command, or larger than its command takes is answered at once, with none
// of its body read (none is ever sent here), and the connection is closed.
import { expect, test } from './host';
import { rawRequest } from './rawHttp';

const terabyte = 2 ** 40;

test.describe('request bodies in browser mode', () => {
  test('are refused on their headers before any of the body is read', async ({ host }) => {
    const hostHeader = host.origin.replace('http://', '');
    const head = (line: string, headers: Record<string, string | number>): string =>
      `${line} HTTP/1.1\r\nHost: ${hostHeader}\r\n` +
      Object.entries(headers)
        .map(([name, value]) => `${name}: ${value}\r\n`)
        .join('') +
      '\r\n';
    const raw = { 'Content-Type': 'application/octet-stream', path: '%2Ftmp%2Fx' };
    const cases: Array<[string, string, Record<string, string | number>, number, RegExp]> = [
      ['no key', 'POST /cmd/save_file', { ...raw, 'Content-Length': terabyte }, 403, /not allowed/],
      [
        'a wrong key',
        'POST /cmd/save_file',
        { ...raw, 'X-Wavelorn-Key': '0'.repeat(32), 'Content-Length': terabyte },
        403,
        /not allowed/,
      ],
      [
        'an unknown command',
        'POST /cmd/format_disk',
        { ...raw, 'X-Wavelorn-Key': host.key, 'Content-Length': terabyte },
        403,
        /unknown command/,
      ],
      [
        'more bytes than the page can hold',
        'POST /cmd/save_file',
        { ...raw, 'X-Wavelorn-Key': host.key, 'Content-Length': 2 ** 32 + 1 },
        413,
        /larger than 4294967296 bytes, the most save_file takes/,
      ],
      [
        'named arguments of two megabytes',
        'POST /cmd/app_version',
        { 'Content-Type': 'application/json', 'X-Wavelorn-Key': host.key, 'Content-Length': 2 ** 21 },
        413,
        /larger than 1048576 bytes, the most app_version takes/,
      ],
      [
        'a body of no stated size',
        'POST /cmd/save_file',
        { ...raw, 'X-Wavelorn-Key': host.key, 'Transfer-Encoding': 'chunked' },
        411,
        /must state its length/,
      ],
      ['a page request with a body', 'GET /index.html', { 'Content-Length': terabyte }, 413, /takes no body/],
    ];
    for (const [what, line, headers, status, message] of cases) {
      const answer = await rawRequest(host.origin, head(line, headers));
      expect(answer.status, what).toBe(status);
      expect(answer.text, what).toMatch(message);
    }

    // The same raw client, with the key and a body that fits, is answered by the command.
    const args = '{}';
    const fits = await rawRequest(
      host.origin,
      head('POST /cmd/app_version', {
        'Content-Type': 'application/json',
        'X-Wavelorn-Key': host.key,
        'Content-Length': args.length,
      }),
      args,
    );
    expect(fits).toEqual({ status: 200, text: '"1.0.0"' });
  });
});
