import { execFileSync } from 'node:child_process';

import { expect, test } from './host';

// The signs the editor's buttons, menus, flags and clip labels are labelled with.
const SYMBOLS = [...'▶◀❚■●▾▸✓✕⏮⏭⇤⇥↶↷⟲↻♩∿⧉＋−⤓↗↘←→⇧…·—💾🎛📁📂🎯①②×÷'];

// The families that really hold a glyph for the character, as the system's font configuration
// knows them. A browser names some family even where it draws the empty box of a missing glyph.
function familiesWith(symbol: string): string[] {
  const hex = symbol.codePointAt(0)!.toString(16);
  return execFileSync('fc-list', [`:charset=${hex}`, 'family'], { encoding: 'utf8' })
    .split('\n')
    .flatMap((line) => line.split(','))
    .map((family) => family.trim())
    .filter(Boolean);
}

test('every interface symbol is drawn from a font that has it', async ({ page, host }) => {
  await page.goto(host.url);
  await page.evaluate((symbols) => {
    const row = document.createElement('div');
    row.id = 'symbols';
    for (const symbol of symbols) row.appendChild(document.createElement('span')).textContent = symbol;
    document.body.appendChild(row);
  }, SYMBOLS);

  const cdp = await page.context().newCDPSession(page);
  await cdp.send('DOM.enable');
  await cdp.send('CSS.enable');
  const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
  const { nodeIds } = await cdp.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector: '#symbols span' });
  expect(nodeIds).toHaveLength(SYMBOLS.length);

  const drawnWithout: string[] = [];
  for (const [i, nodeId] of nodeIds.entries()) {
    const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
    const symbol = SYMBOLS[i]!;
    const holders = familiesWith(symbol);
    for (const font of fonts)
      if (!holders.includes(font.familyName)) drawnWithout.push(`${symbol} in ${font.familyName}`);
  }
  expect(drawnWithout).toEqual([]);
});
