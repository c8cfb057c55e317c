"""What every end-to-end check shares, in the standard library only:

  report    the ok/note/FAIL lines, the closing PASS or FAIL line, and a
            skip (SKIP: and exit 77, which CTest reports as skipped)
  xwindow   a private Xvfb, the program's window, keys by xdotool,
            screenshots and pixels of the window
  job       the whole job's steps and the pixels each must show, for the
            window and the browser alike
  programs  compiling and running the generated Menu.c and Menu.pas

A check under tests/e2e imports it as `support`; one in a subfolder first
puts tests/e2e on sys.path (see tests/webapp)."""
