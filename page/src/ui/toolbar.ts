// The toolbar's controls, each group added by the part it belongs to, left of the clock.

/** Adds a group of controls to the toolbar, after those added before it. */
export function addToToolbar(group: HTMLElement): void {
  const toolbar = document.getElementById('toolbar');
  if (!toolbar) return;
  toolbar.insertBefore(group, toolbar.querySelector('.clock'));
}

/** An element with its attributes and children, for building controls. */
export function element<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  attributes: Record<string, string> = {},
  ...children: Array<Node | string>
): HTMLElementTagNameMap[K] {
  const el = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) el.setAttribute(name, value);
  el.append(...children);
  return el;
}
