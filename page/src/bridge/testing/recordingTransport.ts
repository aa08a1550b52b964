// A transport for the bridge functions' tests: it records each command as the host would receive
// it (named arguments, or the headers of a raw body) and answers every command with `answer`.

import type { Commands } from '../transport';

export interface SentCommand {
  command: string;
  args?: Record<string, unknown> | undefined;
  headers?: Record<string, string>;
}

export function recordingTransport(answer: unknown): { transport: Commands; sent: SentCommand[] } {
  const sent: SentCommand[] = [];
  return {
    sent,
    transport: {
      call: (command, args) => {
        sent.push({ command, args });
        return Promise.resolve(answer);
      },
      callRaw: (command, _body, headers) => {
        sent.push({ command, headers });
        return Promise.resolve(answer);
      },
    },
  };
}
