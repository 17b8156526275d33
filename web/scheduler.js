// When the page's work is put off, in one place: to the frame the browser is about to draw (before
// it is drawn), to a task once the next frame has been drawn, or to a task of its own.  Everything
// the page puts off goes through here, so that it can tell when nothing is (its idle state, which
// the page shows for its tests and tools).  Each call returns a function that cancels it.

export class Scheduler {
  // onChange(), optional: called whenever it turns idle or busy: the last piece of work put off has
  // run, or the first is put off.
  constructor({ onChange } = {}) {
    this.pending = 0;
    this.onChange = onChange;
  }

  // Whether nothing is put off.
  get idle() {
    return this.pending === 0;
  }

  // `then` in the frame about to be drawn, before it is drawn.
  inFrame(then) {
    return this.hold((done) => {
      const frame = requestAnimationFrame(done);
      return () => cancelAnimationFrame(frame);
    }, then);
  }

  // `then` in a task of its own, after what is running now and the tasks already queued: a message
  // to the page itself, on one channel kept for all of them (a channel for each would be kept alive
  // by the browser until closed).
  afterTask(then) {
    if (this.channel === undefined) {
      this.channel = new MessageChannel();
      this.queued = [];
      this.channel.port1.onmessage = () => this.queued.shift()();
    }
    return this.hold((done) => {
      let cancelled = false;
      this.queued.push(() => {
        if (!cancelled) done();
      });
      this.channel.port2.postMessage(null);
      return () => {
        cancelled = true;
      };
    }, then);
  }

  // `then` in a task `ms` milliseconds from now.
  after(ms, then) {
    return this.hold((done) => {
      const timer = setTimeout(done, ms);
      return () => clearTimeout(timer);
    }, then);
  }

  // `then` in a task once the next frame has been drawn.
  afterFrame(then) {
    let cancelTask = null;
    const cancelFrame = this.inFrame(() => {
      cancelTask = this.afterTask(then);
    });
    return () => {
      cancelFrame();
      if (cancelTask !== null) cancelTask();
    };
  }

  // Runs `then` when `start(done)` calls done, counting it as pending until then; start returns how
  // to cancel the wait.
  hold(start, then) {
    let settled = false;
    this.pending++;
    if (this.pending === 1 && this.onChange) this.onChange();
    const finish = (run) => {
      if (settled) return;
      settled = true;
      this.pending--;
      try {
        if (run) then();
      } finally {
        if (this.pending === 0 && this.onChange) this.onChange();
      }
    };
    const cancel = start(() => finish(true));
    return () => {
      if (settled) return;
      cancel();
      finish(false);
    };
  }
}
