// The hint on a timeline without clips.

import { state } from '../model/project';

export function updateEmptyHint(): void {
  const hint = document.getElementById('emptyHint');
  if (hint) hint.hidden = state.clips.length > 0;
}
