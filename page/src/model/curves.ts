// Fade shapes: each maps x = 0 … 1 of a fade-in to a gain 0 … 1; fade-outs read them mirrored.

export type CurveName = 'fast' | 'linear' | 'slow' | 'smooth' | 'sharp';
export type Curve = (x: number) => number;

/** In the order of the shape menus. */
export const CURVES: Readonly<Record<CurveName, { readonly label: string; readonly fn: Curve }>> = {
  fast: { label: 'Fast', fn: (x) => 1 - (1 - x) ** 3 },
  linear: { label: 'Linear', fn: (x) => x },
  slow: { label: 'Slow', fn: (x) => x ** 3 },
  smooth: { label: 'Smooth (S-curve)', fn: (x) => 0.5 - 0.5 * Math.cos(Math.PI * x) },
  sharp: {
    label: 'Sharp',
    fn: (x) => {
      const u = 2 * x - 1;
      return 0.5 + 0.5 * Math.sign(u) * Math.abs(u) ** 3;
    },
  },
};

export function isCurveName(name: unknown): name is CurveName {
  return typeof name === 'string' && Object.hasOwn(CURVES, name);
}

/** An absent or unknown name (from an older or foreign project file) fades linearly. */
export function curveFn(name: string | null | undefined): Curve {
  return isCurveName(name) ? CURVES[name].fn : CURVES.linear.fn;
}
