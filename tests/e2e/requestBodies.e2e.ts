// Browser mode judges a command on its headers before it reads the body: a request without the
// key, for an unknown command, larger than its command takes or of no stated size is answered at
// once, with none of its body read, and the connection is closed. A stated body is never sent
// here; a chunked one never ends, so a server that read it would never answer or close.
import { expect, test } from './host';
import { endlessChunks, rawRequest } from './rawHttp';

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
    const chunked = { 'Transfer-Encoding': 'chunked' };
    const endless = true;
    const cases: Array<[string, string, Record<string, string | number>, number, RegExp, boolean?]> = [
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
        { ...raw, 'X-Wavelorn-Key': host.key, ...chunked },
        411,
        /must state its length/,
        endless,
      ],
      ['a chunked body with no key', 'POST /cmd/save_file', { ...raw, ...chunked }, 403, /not allowed/, endless],
      [
        'a chunked body with a wrong key',
        'POST /cmd/save_file',
        { ...raw, 'X-Wavelorn-Key': '0'.repeat(32), ...chunked },
        403,
        /not allowed/,
        endless,
      ],
      ['a page request with a body', 'GET /index.html', { 'Content-Length': terabyte }, 413, /takes no body/],
      ['a page request with a chunked body', 'GET /index.html', chunked, 413, /takes no body/, endless],
      ['a chunked post to the page', 'POST /index.html', chunked, 413, /takes no body/, endless],
    ];
    for (const [what, line, headers, status, message, endlessBody] of cases) {
      const answer = await rawRequest(host.origin, head(line, headers), endlessBody ? endlessChunks() : '');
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
