// The messages between the page (interface thread) and the mastering worker. The worker gets a
// copy of the channels; mastered channels come back by ownership transfer.

import type { MasterTarget } from './masterPresets';
import type { LoudnessMeasurement, MasterResult } from './masterReport';

export interface MasterRequest {
  job: number;
  channels: Float32Array[];
  sampleRate: number;
  /** What to master to; without it the mix is only measured. */
  master?: {
    target: MasterTarget;
    /** A key of the mastering styles; unknown keys are clean. */
    style: string;
  };
}

export type MasterAnswer =
  /** A step has begun; any number of these come before the job's last answer. */
  | { job: number; progress: string }
  | { job: number; mastered: MasterResult; channels: Float32Array[] }
  | { job: number; measured: LoudnessMeasurement }
  | { job: number; failure: string };
