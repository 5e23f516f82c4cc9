// What the browser tests and the page's frame-cost measurement share: the
// chromium on PATH, `make run-web`'s server and its address.
import { spawn } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const kRepo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const kChromiumFlags = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run'];

export function OnPath(name) {
  for (const folder of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(folder, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error(`${name} is not on PATH`);
}

// Starts `make run-web` in a process group of its own and reads the address
// it serves on; StopServer ends the group.
export function StartServer() {
  return new Promise((resolve, reject) => {
    const child = spawn('make', ['--no-print-directory', '-s', 'run-web'], {
      cwd: kRepo, detached: true, stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stderr.on('data', (chunk) => { output += chunk; });
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const found = output.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (found) resolve({ child, address: found[0] });
    });
    child.on('exit', (code) => reject(new Error(`make run-web ended (${code}) before serving: ${output}`)));
  });
}

export function StopServer(child) {
  if (child) process.kill(-child.pid, 'SIGTERM');
}
