// Runs a program built for WebAssembly under node as the native one runs headless: with the
// node process's environment variables (the WAVLOR_ settings), and with argv[0] the program's
// path (its .js file without the extension), beside which wavlor finds its datafile. Node has
// no page to show the live show on: the program always runs headless there.
Module['thisProgram'] = process.argv[1].replace(/\.js$/, '');
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env, {WAVLOR_HEADLESS: '1'});
});
