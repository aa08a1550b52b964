import http from 'node:http';

import { expect, test } from './host';

// The page's own entries, imported inside the page by their served paths.
type DesktopModule = typeof import('../../page/desktop');
type DspModule = typeof import('../../page/src/audio/dsp');
const DESKTOP = '/desktop.js';
const DSP = '/dsp.js';

// A raw request, so that the Host and Origin headers can be set as an attacker would.
function post(
  origin: string,
  route: string,
  headers: Record<string, string>,
  body = '{}',
): Promise<{ status: number; text: string }> {
  return new Promise((resolve, reject) => {
    const request = http.request(`${origin}${route}`, { method: 'POST', headers }, (response) => {
      let text = '';
      response.setEncoding('utf8');
      response.on('data', (chunk: string) => (text += chunk));
      response.on('end', () => resolve({ status: response.statusCode ?? 0, text }));
    });
    request.on('error', reject);
    request.end(body);
  });
}

test.describe('the editor page in browser mode', () => {
  test('loads without console errors and answers bridge calls', async ({ page, host }) => {
    const problems: string[] = [];
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(message.text());
    });
    page.on('pageerror', (error) => problems.push(error.message));

    await page.goto(host.url);
    await expect(page.locator('#projName')).toHaveText('Untitled');
    // The key leaves the address bar once the page has it.
    expect(page.url()).toBe(`${host.origin}/`);

    const answers = await page.evaluate(async (url) => {
      const desktop = ((await import(url)) as DesktopModule).desktop!;
      return { version: await desktop.appVersion(), startup: await desktop.startupFile(), mode: desktop.mode };
    }, DESKTOP);
    expect(answers).toEqual({ version: '1.0.0', startup: null, mode: 'browser' });

    // The key survives a reload of the same tab.
    await page.reload();
    const again = await page.evaluate(
      async (url) => ((await import(url)) as DesktopModule).desktop!.appVersion(),
      DESKTOP,
    );
    expect(again).toBe('1.0.0');
    expect(problems).toEqual([]);
  });

  test('turns a failed command into a rejected promise with the host message', async ({ page, host }) => {
    await page.goto(host.url);
    const failure = await page.evaluate(async (url) => {
      const desktop = ((await import(url)) as DesktopModule).desktop!;
      return desktop.call('message_notice', {}).then(
        () => 'answered',
        (error: Error) => `${error.name}: ${error.message}`,
      );
    }, DESKTOP);
    expect(failure).toBe('HostError: missing text argument "message"');
  });

  test('loads the WebAssembly analysis module', async ({ page, host }) => {
    await page.goto(host.url);
    const mono = await page.evaluate(async (url) => {
      const { mixMono } = (await import(url)) as DspModule;
      return Array.from(mixMono([Float32Array.of(1, 0.5), Float32Array.of(0, -0.5)]));
    }, DSP);
    expect(mono).toEqual([0.5, 0]);
  });

  test('refuses requests without the key, from other origins or hosts, and unknown commands', async ({ host }) => {
    const hostHeader = host.origin.replace('http://', '');
    const json = { 'Content-Type': 'application/json', Host: hostHeader };
    const cases: Array<[string, string, Record<string, string>, number]> = [
      ['no key', '/cmd/app_version', json, 403],
      ['a wrong key', '/cmd/app_version', { ...json, 'X-Wavelorn-Key': '0'.repeat(32) }, 403],
      ['an unknown command', '/cmd/format_disk', { ...json, 'X-Wavelorn-Key': host.key }, 403],
      ['another origin', '/cmd/app_version', { ...json, 'X-Wavelorn-Key': host.key, Origin: 'http://evil.test' }, 403],
      ['a rebound host name', '/cmd/app_version', { ...json, 'X-Wavelorn-Key': host.key, Host: 'evil.test' }, 403],
      [
        'a cross-site fetch',
        '/cmd/app_version',
        { ...json, 'X-Wavelorn-Key': host.key, 'Sec-Fetch-Site': 'cross-site' },
        403,
      ],
      ['the right key', '/cmd/app_version', { ...json, 'X-Wavelorn-Key': host.key }, 200],
    ];
    for (const [what, route, headers, status] of cases) {
      const answer = await post(host.origin, route, headers);
      expect(answer.status, what).toBe(status);
      if (status === 200) expect(JSON.parse(answer.text)).toBe('1.0.0');
    }
  });
});
