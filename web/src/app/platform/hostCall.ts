import { isDesktopShell } from "./shell";

/**
 * What a module needs to ask the host a question: whether there is a host, and the command call,
 * loaded only when it is needed so the bridge stays out of the first paint.
 */
export interface HostCallDeps {
  isDesktopShell: () => boolean;
  loadInvoke: () => Promise<(command: string, args?: Record<string, unknown>) => Promise<unknown>>;
}

export const hostCallDeps: HostCallDeps = {
  isDesktopShell,
  loadInvoke: async () => {
    const { invoke } = await import("./bridge");
    return (command, args) => invoke(command, args ?? {});
  },
};
