// Reads an SWF file with independent readers (swf-parser for the tags,
// avm1-parser for action programs) and prints what they found as JSON:
//   node read_swf.mjs FILE
import { readFileSync } from "node:fs";
import { parseSwf, swf } from "swf-parser";
import { Avm1Parser } from "avm1-parser";

const { TagType, ShapeRecordType } = swf;
const { ActionType } = await import("avm1-types/action-type");
const { PushValueType } = await import("avm1-types/push-value-type");

function actions(bytes) {
  const parser = new Avm1Parser(bytes);
  const out = [];
  while (parser.getBytePos() < bytes.length) {
    const start = parser.getBytePos();
    const action = parser.readNext();
    const named = { start, end: parser.getBytePos(), name: ActionType[action.action], ...action };
    if (action.values) named.values = action.values.map((v) => ({ typeName: PushValueType[v.type], ...v }));
    out.push(named);
    if (action.action === ActionType.End || action.action === ActionType.Error) break;
  }
  return out;
}

function tag(t) {
  const named = { tagName: TagType[t.type], ...t };
  if (t.type === TagType.DoAction) named.actions = actions(t.actions);
  if (t.type === TagType.DefineSprite) named.tags = t.tags.map(tag);
  if (t.shape) named.records = t.shape.records.map((r) => ({ typeName: ShapeRecordType[r.type], ...r }));
  return named;
}

const movie = parseSwf(new Uint8Array(readFileSync(process.argv[2])));
const replacer = (key, value) => {
  if (typeof value === "bigint") return Number(value);
  if (value instanceof Uint8Array) return Array.from(value);
  if (value instanceof Map) return Object.fromEntries(value);
  return value;
};
process.stdout.write(JSON.stringify({ header: movie.header, tags: movie.tags.map(tag) }, replacer, 1));
