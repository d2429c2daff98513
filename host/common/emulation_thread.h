// The one emulation thread of a desktop program: its start and its stop, written once. The
// programs differ only in how a thread is made and how the UI thread waits for its end, which
// each supplies as a ThreadPlatform.
#pragma once

#include "machine/host_interface.h"
#include "machine/machine.h"

namespace tivaloren::host {

class ThreadPlatform {
 public:
  virtual ~ThreadPlatform() = default;
  // Runs body(argument) on a new thread; false when none could be made.
  virtual bool StartThread(void (*body)(void*), void* argument) = 0;
  // The stop has been requested: release a report the thread may be waiting on and return once
  // the thread has ended.
  virtual void WaitForThreadEnd() = 0;
};

class EmulationThread {
 public:
  EmulationThread(ThreadPlatform& platform, MachineHost& host, Machine& machine)
      : platform_(platform), host_(host), machine_(machine) {}
  // Stops a running thread, and the machine forgets its host.
  ~EmulationThread();
  EmulationThread(const EmulationThread&) = delete;
  EmulationThread& operator=(const EmulationThread&) = delete;

  // UI thread only: the thread's existence is the program's running state.
  bool Running() const { return running_; }
  // Makes `host` the machine's host, then resets and runs the machine on a new thread; false (and
  // still idle) when no thread can be made.
  bool Start();
  // Asks the loop to end between instructions and returns once the thread has ended.
  void Stop();
  // Any thread: a stop has been asked for and the run is ending.
  bool StopRequested() const { return control_.stop_requested.load(); }

 private:
  static void Body(void* self);

  ThreadPlatform& platform_;
  MachineHost& host_;
  Machine& machine_;
  RunControl control_;
  bool running_ = false;
};

}  // namespace tivaloren::host
