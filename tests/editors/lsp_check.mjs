// lsp_check.mjs - the scenario schema as an editor uses it: yaml-language-server, spoken to
// over its language-server protocol on stdio, checks every scenario given (each names the
// schema in its first line), offers every step kind where a step goes, explains a step on
// hover and says what a duration looks like when one is wrong.
//   node lsp_check.mjs SCHEMA.json VALID.yaml... --refused REFUSED.yaml...
// Exit status 0 when every valid file has no diagnostic and every refused one has some.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const server = path.join(here, 'node_modules', 'yaml-language-server', 'bin', 'yaml-language-server');
if (!fs.existsSync(server)) {
  console.log('lsp_check: skipped: yaml-language-server is not installed (scripts/setup.sh installs it with npm)');
  process.exit(77);
}
const [schemaPath, ...rest] = process.argv.slice(2);
const valid = [], refused = [];
let into = valid;
for (const a of rest) {
  if (a === '--refused') into = refused;
  else into.push(path.resolve(a));
}
const schema = JSON.parse(fs.readFileSync(schemaPath, 'utf8'));
const stepNames = schema.definitions.step.anyOf.map(s => s.const ?? s.required[0]);
const uniqueSteps = [...new Set(stepNames)];

const child = spawn(process.execPath, [server, '--stdio'], { stdio: ['pipe', 'pipe', 'inherit'] });
let buffer = Buffer.alloc(0);
let nextId = 1;
const pending = new Map();
const diagnostics = new Map();
const waiters = [];
child.stdout.on('data', chunk => {
  buffer = Buffer.concat([buffer, chunk]);
  for (;;) {
    const end = buffer.indexOf('\r\n\r\n');
    if (end < 0) return;
    const length = Number(/Content-Length: (\d+)/i.exec(buffer.slice(0, end).toString())[1]);
    if (buffer.length < end + 4 + length) return;
    const message = JSON.parse(buffer.slice(end + 4, end + 4 + length).toString());
    buffer = buffer.slice(end + 4 + length);
    receive(message);
  }
});
function send(message) {
  const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...message }));
  child.stdin.write(`Content-Length: ${body.length}\r\n\r\n`);
  child.stdin.write(body);
}
function request(method, params) {
  const id = nextId++;
  send({ id, method, params });
  return new Promise(resolve => pending.set(id, resolve));
}
function receive(m) {
  if (m.id !== undefined && pending.has(m.id) && m.method === undefined) {
    pending.get(m.id)(m.result);
    pending.delete(m.id);
  } else if (m.method === 'textDocument/publishDiagnostics') {
    diagnostics.set(m.params.uri, m.params.diagnostics);
    for (const w of waiters.splice(0)) w();
  } else if (m.id !== undefined && m.method) {
    // The server's own requests (configuration, schema content): answered plainly.
    let result = null;
    if (m.method === 'workspace/configuration') result = m.params.items.map(() => settings.yaml);
    if (m.method === 'custom/schema/content') result = fs.readFileSync(fileURLToPath(m.params[0] ?? m.params), 'utf8');
    send({ id: m.id, result });
  }
}
const settings = { yaml: { validate: true, hover: true, completion: true, schemas: {}, schemaStore: { enable: false }, yamlVersion: '1.2' } };

// The diagnostics of a document once the server has published them for its last version.
async function diagnose(uri, text) {
  diagnostics.delete(uri);
  send({ method: 'textDocument/didOpen', params: { textDocument: { uri, languageId: 'yaml', version: 1, text } } });
  const deadline = Date.now() + 20000;
  while (!diagnostics.has(uri) && Date.now() < deadline)
    await new Promise(r => { waiters.push(r); setTimeout(r, 200); });
  if (!diagnostics.has(uri)) throw new Error(`no diagnostics for ${uri}`);
  return diagnostics.get(uri);
}

const problems = [];
await request('initialize', {
  processId: process.pid, rootUri: null,
  capabilities: { textDocument: { completion: { completionItem: { snippetSupport: false } }, hover: { contentFormat: ['plaintext', 'markdown'] } }, workspace: { configuration: true } },
});
send({ method: 'initialized', params: {} });
send({ method: 'workspace/didChangeConfiguration', params: { settings } });

for (const file of [...valid, ...refused]) {
  const text = fs.readFileSync(file, 'utf8');
  if (!/^# yaml-language-server: \$schema=\S+\n/.test(text)) problems.push(`${file}: the first line does not name the schema`);
  const found = await diagnose(pathToFileURL(file).href, text);
  const errors = found.filter(d => d.severity === 1 || d.severity === undefined);
  if (valid.includes(file) && found.length > 0)
    problems.push(`${file}: ${found.map(d => `line ${d.range.start.line + 1}: ${d.message}`).join('; ')}`);
  if (refused.includes(file) && errors.length === 0) problems.push(`${file}: accepted, but it is malformed`);
}

// A scratch scenario beside the schema: completion where a step goes, hover over a step,
// and the message of a wrong duration.
const scratch = pathToFileURL(path.join(path.dirname(path.resolve(schemaPath)), 'scratch-lsp-check.yaml')).href;
const head = `# yaml-language-server: $schema=${pathToFileURL(path.resolve(schemaPath)).href}\nname: scratch\nsteps:\n`;
const wrong = await diagnose(scratch, head + '  - power: on\n  - wait: 5 minutes\n');
const durationMessage = wrong.map(d => d.message).join(' | ');
if (!/a duration is a number with ms, s, min, h or d/.test(durationMessage))
  problems.push(`a wrong duration says: ${durationMessage}`);
if (/\^ \*\[0-9\]|pattern/.test(durationMessage)) problems.push(`a wrong duration shows the pattern: ${durationMessage}`);

send({ method: 'textDocument/didChange', params: { textDocument: { uri: scratch, version: 2 }, contentChanges: [{ text: head + '  - \n' }] } });
const completion = await request('textDocument/completion', { textDocument: { uri: scratch }, position: { line: 3, character: 4 } });
const labels = new Set((completion?.items ?? completion ?? []).map(i => i.label));
const missing = uniqueSteps.filter(s => !labels.has(s));
if (missing.length > 0) problems.push(`completion offers ${uniqueSteps.length - missing.length} of ${uniqueSteps.length} steps; not ${missing.join(', ')} (offered: ${[...labels].join(', ')})`);

send({ method: 'textDocument/didChange', params: { textDocument: { uri: scratch, version: 3 }, contentChanges: [{ text: head + '  - press: Heater\n' }] } });
const hover = await request('textDocument/hover', { textDocument: { uri: scratch }, position: { line: 3, character: 6 } });
const hoverText = JSON.stringify(hover?.contents ?? '');
const pressDescription = schema.definitions.step.anyOf.find(s => s.required?.[0] === 'press')?.description ?? '(none)';
if (!hoverText.includes(pressDescription.slice(0, 40))) problems.push(`hover over press shows ${hoverText}, not its description "${pressDescription}"`);

await request('shutdown', null);
send({ method: 'exit' });
child.kill();
for (const p of problems) console.error(p);
console.log(`lsp_check: ${valid.length + refused.length} files checked, ${uniqueSteps.length} steps offered` + (problems.length ? `; ${problems.length} problems` : ''));
process.exit(problems.length ? 1 : 0);
