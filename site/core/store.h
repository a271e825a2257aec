// The storage port of the service. The Qt SQL store (site/qt_store.*) is the
// real one; the fuzzer and the handler's unit checks use a store in memory.
// Every call returns within its bound (under two seconds), Unavailable when
// the database could not do it in time.
#pragma once

#include <cstdint>
#include <string>

#include "site/core/standing.h"

namespace quarn::site {

enum class StoreStatus { Ok, Unavailable };

class Store {
 public:
  virtual ~Store() = default;
  // Stores the player at the index (at most 9999) with today's date (days
  // since 1970) and gives the standing after it.
  virtual StoreStatus submit(const std::string& id, std::int64_t index, std::int64_t day, Standing& out) = 0;
  // Deletes the player; removed says whether anything was stored.
  virtual StoreStatus withdraw(const std::string& id, bool& removed, std::int64_t& players) = 0;
  // Answers when the database does.
  virtual StoreStatus ping() = 0;
  // Whether a write can be made now: a bounded probe whose result may be up
  // to a second old, which never waits behind the writers. /healthz and HEAD
  // of the statistics page answer by it.
  virtual StoreStatus health() { return ping(); }
  // What submit and withdraw would answer now, with nothing stored (HEAD of
  // the statistics page carries the length of GET's answer).
  virtual StoreStatus preview(const std::string& id, std::int64_t index, std::int64_t day, Standing& out) = 0;
  virtual StoreStatus previewWithdraw(const std::string& id, bool& removed, std::int64_t& players) = 0;
  // Deletes the players whose last request was before the day.
  virtual StoreStatus expire(std::int64_t beforeDay, std::int64_t& deleted) = 0;
};

}  // namespace quarn::site
