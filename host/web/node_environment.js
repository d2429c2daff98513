// Under node, TIVALOREN_SIMD reaches the module from the environment as it reaches a native
// program (a module otherwise sees only Emscripten's fixed environment), so that a test can keep
// the module on the plain path. In a browser there is no such environment and this does nothing.
Module['preRun'] = [].concat(Module['preRun'] || [], () => {
  if (typeof process === 'object' && process.env && process.env['TIVALOREN_SIMD'] !== undefined) {
    ENV['TIVALOREN_SIMD'] = process.env['TIVALOREN_SIMD'];
  }
});
