// The Help menu's items that install and remove the AI add-ons.

import { installAddon, removeAddons } from './addons';
import { addCommand } from '../ui/commands';

export function addAddonCommands(): void {
  addCommand({
    id: 'help.installStems',
    label: 'Install stem separation…',
    place: [{ group: 'help.addons' }],
    run: () => void installAddon('stems'),
  });
  addCommand({
    id: 'help.installVoice',
    label: 'Install voice tools…',
    place: [{ group: 'help.addons' }],
    run: () => void installAddon('voice'),
  });
  addCommand({
    id: 'help.removeAddons',
    label: 'Remove AI add-ons…',
    place: [{ group: 'help.addons' }],
    run: () => void removeAddons(),
  });
}
