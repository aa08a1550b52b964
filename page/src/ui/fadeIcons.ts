// The little pictures of the fade shapes in the Fades menus: the curve as a dark line on a light
// background, rising for a fade-in and falling (mirrored) for a fade-out.

import { CURVES, type CurveName } from '../model/curves';

const WIDTH = 50;
const HEIGHT = 26;
const INSET = 3;
/** Points along the curve; enough for the S-curve and the sharp shape to look smooth. */
const STEPS = 32;
const SVG = 'http://www.w3.org/2000/svg';

export function fadeIcon(shape: CurveName, fadeOut: boolean): SVGSVGElement {
  const fn = CURVES[shape].fn;
  const w = WIDTH - 2 * INSET;
  const h = HEIGHT - 2 * INSET;
  const points: string[] = [];
  for (let i = 0; i <= STEPS; i++) {
    const p = i / STEPS;
    const gain = fadeOut ? fn(1 - p) : fn(p);
    points.push(`${(INSET + p * w).toFixed(2)},${(INSET + (1 - gain) * h).toFixed(2)}`);
  }
  const svg = document.createElementNS(SVG, 'svg');
  svg.setAttribute('width', String(WIDTH));
  svg.setAttribute('height', String(HEIGHT));
  svg.setAttribute('viewBox', `0 0 ${WIDTH} ${HEIGHT}`);
  svg.classList.add('fade-icon');
  const background = document.createElementNS(SVG, 'rect');
  background.setAttribute('width', String(WIDTH));
  background.setAttribute('height', String(HEIGHT));
  background.setAttribute('rx', '3');
  background.setAttribute('fill', '#e9ecf2');
  const line = document.createElementNS(SVG, 'polyline');
  line.setAttribute('points', points.join(' '));
  line.setAttribute('fill', 'none');
  line.setAttribute('stroke', '#1b1e25');
  line.setAttribute('stroke-width', '1.6');
  svg.append(background, line);
  return svg;
}
