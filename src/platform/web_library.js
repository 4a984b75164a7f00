// SPDX-License-Identifier: MIT
// A JavaScript library of the browser machine (web.cpp), linked in place of Emscripten's own
// fd_sync: that one waits for the browser's storage but then reports success even when the storage
// refused (the error code it hands back is lost on the way), so a save the browser refused would
// look complete. This one gives the program EIO, as a disk that failed to write.
mergeInto(LibraryManager.library, {
  fd_sync__deps: ['$SYSCALLS', '$FS'],
  fd_sync: function (fd) {
    var stream;
    try {
      stream = SYSCALLS.getStreamFromFD(fd);
    } catch (e) {
      if (!(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
    return Asyncify.handleSleep(function (wakeUp) {
      var mount = stream.node.mount;
      if (!mount.type.syncfs) return wakeUp(0);
      mount.type.syncfs(mount, false, function (error) {
        wakeUp(error ? {{{ cDefine('EIO') }}} : 0);
      });
    });
  },
});
