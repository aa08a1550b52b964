// The messages between the sources (interface thread) and the analysis worker. The mono mix
// passes by ownership transfer: the page's copy is detached once posted.

import type { KeyEstimate, TempoEstimate } from './dsp';

/** Which measurements to make. */
export interface DetectionWants {
  tempo: boolean;
  key: boolean;
}

/** What was asked for: null when nothing was found, absent when not asked. */
export interface Detection {
  tempo?: TempoEstimate | null;
  key?: KeyEstimate | null;
}

export interface AnalysisRequest extends DetectionWants {
  job: number;
  /** The song's channels averaged to one, as every measurement starts. */
  mono: Float32Array;
  sampleRate: number;
}

/** The measurements asked for, or why the job failed. */
export type AnalysisAnswer = ({ job: number } & Detection) | { job: number; failure: string };
