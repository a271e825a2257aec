-- wrk script over precomputed rank requests (make_requests.py). Each thread
-- reads its own file PREFIX.<thread number>.
--   wrk ... -s requests.lua URL -- PREFIX loop   cycles through the lines
--   wrk ... -s requests.lua URL -- PREFIX once   sends each line once, then stops
--     and writes PREFIX.done.<thread number> (wrk itself waits out its
--     duration, so the caller ends it with SIGINT once every thread is done)
-- Any answer other than 200 is counted; done() prints one line
--   RESULT requests=N seconds=S p50_ms=X p99_ms=Y non200=M errors=E
local threads = {}
local counter = 1

function setup(thread)
  thread:set("number", #threads)
  table.insert(threads, thread)
end

function init(args)
  paths = {}
  for line in io.lines(args[1] .. "." .. number) do
    paths[#paths + 1] = line
  end
  prefix = args[1]
  once = args[2] == "once"
  non200 = 0
  answered = 0
  if #paths == 0 then
    error("no requests in " .. args[1] .. "." .. number)
  end
end

function request()
  local path = paths[counter]
  counter = counter % #paths + 1
  return wrk.format("GET", path)
end

function response(status, headers, body)
  if status ~= 200 then
    non200 = non200 + 1
  end
  answered = answered + 1
  if once and answered == #paths then
    local marker = io.open(prefix .. ".done." .. number, "w")
    marker:close()
    wrk.thread:stop()
  end
end

function done(summary, latency, requests)
  local non200 = 0
  for _, t in ipairs(threads) do
    non200 = non200 + t:get("non200")
  end
  local e = summary.errors
  io.write(string.format("RESULT requests=%d seconds=%.3f p50_ms=%.3f p99_ms=%.3f non200=%d errors=%d\n",
    summary.requests, summary.duration / 1e6, latency:percentile(50) / 1000, latency:percentile(99) / 1000,
    non200, e.connect + e.read + e.write + e.timeout))
end
