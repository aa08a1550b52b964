import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { showMessagesOn } from '../model/messages';
import { library } from './library';
import { desktopFolders, openFolder, rememberedFolder, rememberFolder, reopenableFolder } from './libraryFolders';
import { MemoryStorage } from './testing/memoryStorage';

let store: MemoryStorage;

beforeEach(() => {
  store = new MemoryStorage();
  vi.stubGlobal('localStorage', store);
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const folder = (path: string) => ({ desktop: true as const, name: path.split('/').at(-1)!, path });

describe('remembered folders', () => {
  it('remembers every folder by name and the last one as the library', () => {
    rememberFolder(folder('/home/me/Music/House'));
    rememberFolder(folder('/mnt/usb/Techno'));
    rememberFolder(folder('/mnt/usb/House'));
    expect(JSON.parse(store.getItem('kalvoren:folders')!)).toEqual({
      House: '/mnt/usb/House',
      Techno: '/mnt/usb/Techno',
    });
    expect(store.getItem('kalvoren:lastFolder')).toBe('/mnt/usb/House');
    expect(rememberedFolder('lastLibrary')).toEqual({ desktop: true, name: 'House', path: '/mnt/usb/House' });
    expect(rememberedFolder('dir:Techno')).toEqual({ desktop: true, name: 'Techno', path: '/mnt/usb/Techno' });
    expect(rememberedFolder('dir:Jazz')).toBeNull();
    expect(rememberedFolder('House')).toBeNull();
  });

  it('keeps a folder of any name as plain data', () => {
    rememberFolder(folder('/x/__proto__'));
    rememberFolder(folder('/x/constructor'));
    expect(rememberedFolder('dir:__proto__')?.path).toBe('/x/__proto__');
    expect(rememberedFolder('dir:constructor')?.path).toBe('/x/constructor');
    expect(rememberedFolder('dir:toString')).toBeNull();
  });

  it('reads a damaged or missing memory as nothing remembered, and forgets quietly when the store refuses', () => {
    expect(rememberedFolder('lastLibrary')).toBeNull();
    store.setItem('kalvoren:folders', '{"House": 3, "Techno": "/t"');
    expect(desktopFolders().size).toBe(0);
    store.setItem('kalvoren:folders', '{"House": 3, "Techno": "/t"}');
    expect([...desktopFolders()]).toEqual([['Techno', '/t']]);

    store.refuse = true;
    expect(() => rememberFolder(folder('/m/Jazz'))).not.toThrow();
    expect(rememberedFolder('dir:Jazz')).toBeNull();
  });
});

describe('the folder offered again', () => {
  afterEach(() => {
    library.folder = null;
  });

  it('is the last library folder while the library shows another one, or none', () => {
    expect(reopenableFolder()).toBeNull();
    rememberFolder(folder('/home/me/Music/House'));
    expect(reopenableFolder()?.path).toBe('/home/me/Music/House');
    library.folder = folder('/home/me/Music/House');
    expect(reopenableFolder()).toBeNull();
    // Known by name, as saved projects find their folders.
    library.folder = folder('/mnt/usb/House');
    expect(reopenableFolder()).toBeNull();
    library.folder = folder('/home/me/Music/Techno');
    expect(reopenableFolder()?.name).toBe('House');
  });
});

describe('opening a folder', () => {
  it('tells a picker that cannot run instead of leaving its failure unhandled', async () => {
    const toasts: string[] = [];
    const stop = showMessagesOn({ toast: (message) => toasts.push(message), status: () => {} });
    // Vitest runs without the host: there is no folder picker.
    await expect(openFolder()).resolves.toBeUndefined();
    stop();
    expect(toasts).toEqual(['Could not open the folder: Music folders can only be opened in the desktop program']);
  });
});
