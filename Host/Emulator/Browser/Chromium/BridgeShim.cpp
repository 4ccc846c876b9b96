// The page side of the script bridge. It runs before the page's scripts and keeps every built-in it
// needs later, so that nothing the page redefines can break a call. Values are written in the
// tagged form of ScriptValueCoding.hpp.
#include "Browser/Chromium/BridgeShim.hpp"

#include "Browser/Chromium/ScriptValueCoding.hpp"
#include "Text/NestingLimit.hpp"

#include <nlohmann/json.hpp>

namespace Emulator {

namespace {

// BridgeShimSource fills in the six @...@ markers, each of which stands here once and without
// quotes. A call passes on its first argument only: the first call, f(5) on an object X, sends
// {"c":1,"o":"X","f":"f","a":[["i",5]]} through the binding, and its Promise waits in `pending`
// under 1 until State::Settle has the bridge function called with (1, true, value) or (1, false,
// text). An answer for a number that is not pending is ignored. Without the binding the script
// returns at once and defines nothing, so the binding has to be added first; it also returns when
// the bridge name exists already, so a second run in the same global changes nothing.
const char* const ShimTemplate = R"JS((function () {
'use strict';
const g = globalThis;
const bindingName = @BINDING@;
const bridgeName = @BRIDGE@;
const objects = @OBJECTS@;
const blockContextMenu = @BLOCKMENU@;
const maxDepth = @MAXDEPTH@;
const tooDeep = @TOODEEP@;
const send = g[bindingName];
if (typeof send !== 'function' || Object.prototype.hasOwnProperty.call(g, bridgeName))
  return;
try { delete g[bindingName]; } catch (e) { /* stays visible; harmless */ }

const P = Promise;
const stringify = JSON.stringify;
const apply = Reflect.apply;
const defineProperty = Object.defineProperty;
const keys = Object.keys;
const isArray = Array.isArray;
const isInteger = Number.isInteger;
const toNumber = Number;
const same = Object.is;
const isWellFormed = String.prototype.isWellFormed;
const join = Array.prototype.join;
const ErrorType = Error;
const TypeErrorType = TypeError;
const pending = Object.create(null);
const parts = Object.create(null);  // by call: the parts of a long string answer received so far
// The numbers of settled calls are given out again, the last settled first: a page that awaits one
// call after another always sends the same number, so that the host's answer to a cheap call is
// the same text every time (which the browser then has compiled already). A number is free only
// once its call is settled: nothing more comes for it.
let lastId = 0;
const freeIds = Object.create(null);  // a stack: freeIds[0 .. freeCount - 1]
let freeCount = 0;

function takeId() {
  return freeCount > 0 ? freeIds[--freeCount] : ++lastId;
}

function freeId(id) {
  freeIds[freeCount++] = id;
}

// The host's JSON reader refuses lone surrogates, which would lose the whole message.
function text(s) {
  if (!apply(isWellFormed, s, []))
    throw new TypeErrorType('A string with a lone UTF-16 surrogate cannot be passed.');
  return stringify(s);
}

// `depth`: the arrays and objects around `v`.
function encode(v, outer, depth) {
  switch (typeof v) {
  case 'string': return '["s",' + text(v) + ']';
  case 'boolean': return v ? '["b",true]' : '["b",false]';
  case 'bigint': return encode(toNumber(v), outer, depth);
  case 'number':
    if (same(v, -0)) return '["d","-0"]';
    if (isInteger(v) && v >= -2147483648 && v <= 2147483647) return '["i",' + v + ']';
    if (v !== v) return '["d","NaN"]';
    if (v === Infinity) return '["d","Infinity"]';
    if (v === -Infinity) return '["d","-Infinity"]';
    return '["d",' + v + ']';
  case 'undefined': return '["u"]';
  case 'object': {
    if (v === null) return '["n"]';
    for (let o = outer; o !== null; o = o.up)
      if (o.v === v) throw new TypeErrorType('A cyclic value cannot be passed.');
    if (depth >= maxDepth) throw new TypeErrorType(tooDeep);
    const here = { v: v, up: outer };
    let out;
    if (isArray(v)) {
      out = '["a",[';
      for (let i = 0; i < v.length; ++i)
        out += (i > 0 ? ',' : '') + encode(v[i], here, depth + 1);
    } else {
      const names = keys(v);
      out = '["o",[';
      for (let i = 0; i < names.length; ++i)
        out += (i > 0 ? ',' : '') + '[' + text(names[i]) + ',' + encode(v[names[i]], here, depth + 1) + ']';
    }
    return out + ']]';
  }
  default: return '["u"]';  // functions and symbols have no host value
  }
}

function member(value) {
  return { value: value, writable: true, enumerable: true, configurable: true };
}

// Built with defineProperty: a "__proto__" key stays a plain member and no setter of the page runs.
// The host sends results as protocol values, not as text, so nothing is parsed here.
function decode(t) {
  switch (t[0]) {
  case 's': case 'b': case 'i': return t[1];
  case 'd': {
    const x = t[1];
    if (typeof x === 'number') return x;
    return x === 'NaN' ? NaN : x === 'Infinity' ? Infinity : x === '-Infinity' ? -Infinity : -0;
  }
  case 'n': return null;
  case 'a': {
    const items = t[1];
    const out = [];
    for (let i = 0; i < items.length; ++i)
      defineProperty(out, i, member(decode(items[i])));
    return out;
  }
  case 'o': {
    const members = t[1];
    const out = {};
    for (let i = 0; i < members.length; ++i)
      defineProperty(out, members[i][0], member(decode(members[i][1])));
    return out;
  }
  default: return undefined;
  }
}

// `ok` null: `result` is the next part of the call's string answer; the call is settled later with
// the tagged value ["p"], the parts joined.
defineProperty(g, bridgeName, {
  value: function (id, ok, result) {
    const entry = pending[id];
    if (entry === undefined) return;
    if (ok === null) {
      const received = parts[id] || (parts[id] = []);
      defineProperty(received, received.length, member(result));
      return;
    }
    delete pending[id];
    freeId(id);
    const received = parts[id];
    delete parts[id];
    if (!ok) { entry.reject(new ErrorType(result)); return; }
    let value;
    try {
      value = result[0] === 'p' ? apply(join, received || [], ['']) : decode(result);
    } catch (e) { entry.reject(e); return; }
    entry.resolve(value);
  },
  enumerable: false, writable: false, configurable: false
});

function call(objectName, functionName, args) {
  return new P(function (resolve, reject) {
    let message;
    const id = takeId();
    try {
      message = '{"c":' + id + ',"o":' + stringify(objectName) + ',"f":' + stringify(functionName) +
        ',"a":[' + (args.length > 0 ? encode(args[0], null, 0) : '') + ']}';
    } catch (e) {
      freeId(id);
      reject(e);
      return;
    }
    pending[id] = { resolve: resolve, reject: reject };
    try { send(message); } catch (e) { delete pending[id]; freeId(id); reject(e); }
  });
}

for (const [objectName, functionNames] of objects) {
  const api = {};
  for (const functionName of functionNames)
    defineProperty(api, functionName, {
      value: function () { return call(objectName, functionName, arguments); },
      enumerable: true, writable: false, configurable: false
    });
  Object.freeze(api);
  defineProperty(g, objectName, { value: api, enumerable: true, writable: false, configurable: false });
}

if (blockContextMenu)
  g.addEventListener('contextmenu', function (e) { e.preventDefault(); }, true);
})();
)JS";

// Changes `text` in place and replaces the first occurrence only, so a marker used a second time
// in the template would stay there and break the script's syntax.
void ReplaceOnce(std::string& text, const std::string& what, const std::string& with)
{
    const std::size_t at = text.find(what);
    // std::string::replace throws std::out_of_range for a position of npos, so a text without the
    // marker is left as it is.
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
}

}  // namespace

// The result is a complete script for Page.addScriptToEvaluateOnNewDocument. It holds the whole
// list of objects, which is why InstallObjects removes the former script and builds a new one
// after each registration. `bindingName` has to be the name given to Runtime.addBinding, and
// `bridgeName` the one that SettleFunction and PartFunction write unquoted into their code, so it
// must be a valid JavaScript identifier.
std::string BridgeShimSource(const std::string& bindingName, const std::string& bridgeName,
                             const std::vector<ShimObject>& objects, bool blockContextMenu)
{
    // Made an array explicitly: a default json value is null and would be written as "null", which
    // the shim's for...of loop cannot iterate. With no objects the text is "[]", and the shim
    // installs just its bridge function.
    nlohmann::json list = nlohmann::json::array();
    // Each entry becomes a pair, for example ["X",["f","g"]], which the shim takes apart as
    // [objectName, functionNames]. Arrays keep the registration order, whereas a json object would
    // sort its keys.
    for (const ShimObject& object : objects)
        list.push_back({object.name, object.functions});
    std::string source = ShimTemplate;
    // The literal brings its own quotes and escapes, since the template has none around the
    // marker.
    ReplaceOnce(source, "@BINDING@", JSStringLiteral(bindingName));
    ReplaceOnce(source, "@BRIDGE@", JSStringLiteral(bridgeName));
    ReplaceOnce(source, "@OBJECTS@", list.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
    // Inserted as a bare JavaScript boolean; in quotes, "false" would count as true and block the
    // menu. The value is fixed in the script's text, so a later SetContextMenuEnabled shows only
    // once InstallObjects has run again and a new document is loaded.
    ReplaceOnce(source, "@BLOCKMENU@", blockContextMenu ? "true" : "false");
    // The shim's encode counts the containers around a value from 0 and throws when the count
    // reaches the limit. With a limit of 2, [[1]] passes (depths 0 and 1) and [[[1]]] is refused
    // at depth 2. The call's Promise is then rejected before anything is sent, and its number is
    // free again.
    ReplaceOnce(source, "@MAXDEPTH@", std::to_string(MaxNestingDepth));
    // Worded here once for the page, which gets it as the message of the TypeError that rejects
    // the call.
    ReplaceOnce(source, "@TOODEEP@", JSStringLiteral(NestingTooDeepText("The value")));
    return source;
}

}  // namespace Emulator
