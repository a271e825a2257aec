// The game's sequences as steps: a coroutine type of our own. A Task is a
// sequence of the game (a player's move with the computer's answer, the
// computer's turn, an end of game) that can stop at a pause or at a dialog's
// answer and go on where it stopped when the pause ends or the answer comes.
//
// A Task starts when it is awaited (co_await) by another Task, or when
// Task::start runs it as a sequence of its own. A step that is over at once
// (a pause in virtual time, a dialog answered at once) goes straight on, so
// a sequence whose waits all end at once runs to its end within the call
// that started it, exactly like a plain function.
//
// An exception inside a sequence travels to the Task that awaited it, and
// from the outermost Task to the call that started it or that resumed it.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quarn {

template <class T = void>
class Task;

namespace detail {

struct TaskPromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  std::function<void()> onDone;  // an outermost Task's end

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct Final {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      TaskPromiseBase& p = h.promise();
      if (p.continuation) return p.continuation;
      if (p.onDone) std::exchange(p.onDone, nullptr)();
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  Final final_suspend() noexcept { return {}; }
  void unhandled_exception() { error = std::current_exception(); }
};

template <class T>
struct TaskPromise : TaskPromiseBase {
  std::optional<T> value;
  Task<T> get_return_object();
  void return_value(T v) { value = std::move(v); }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
  Task<void> get_return_object();
  void return_void() {}
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }

  // Awaited by another Task: it runs now, and its awaiter goes on when it ends.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    h_.promise().continuation = awaiting;
    return h_;
  }
  T await_resume() {
    if (!h_) {
      if constexpr (std::is_void_v<T>) return;
      else return T{};
    }
    if (h_.promise().error) std::rethrow_exception(h_.promise().error);
    if constexpr (!std::is_void_v<T>) return std::move(*h_.promise().value);
  }

  // Runs the Task as a sequence of its own. onDone is called when it has
  // ended (also at once, within this call, when nothing in it waited). An
  // exception that ends it is thrown from here when it ends within this call.
  void start(std::function<void()> onDone) {
    h_.promise().onDone = std::move(onDone);
    h_.resume();
  }
  // The exception that ended a sequence started with start(), if any.
  std::exception_ptr error() const { return h_ ? h_.promise().error : nullptr; }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

namespace detail {
template <class T>
Task<T> TaskPromise<T>::get_return_object() {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
}  // namespace detail

// A step that ends when someone calls back: `begin` receives the callback
// and may call it at once (the step is then over without a stop) or later,
// from the event loop. A callback that comes after the awaiting sequence was
// dropped does nothing.
template <class T>
class Callback {
 public:
  using Begin = std::function<void(std::function<void(T)>)>;
  explicit Callback(Begin begin) : begin_(std::move(begin)) {}

  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> h) {
    auto st = state_;
    st->handle = h;
    begin_([st](T value) {
      if (st->value) return;  // answered twice: the first answer counts
      st->value = std::move(value);
      if (st->suspended && !st->dropped) std::exchange(st->handle, {}).resume();
    });
    if (st->value) return false;  // over at once
    st->suspended = true;
    return true;
  }
  T await_resume() { return std::move(*state_->value); }
  ~Callback() { state_->dropped = true; }

 private:
  struct State {
    std::coroutine_handle<> handle;
    std::optional<T> value;
    bool suspended = false;
    bool dropped = false;
  };
  Begin begin_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quarn
