"""The browsers driven from Python: Chromium over DevTools (cdp), Firefox over Marionette
(marionette), WebKit's MiniBrowser over WebDriver (webdriver), the WebDriver calls the last two
share (w3c), one table of the three (engines), the site served on loopback with faults a test
asks for (serve, website), what the tests' processes share on this machine (loopback) and the
PNG codec of screenshots (png).

The package is imported as `webdrive` with tools/ on PYTHONPATH, which the build's tests, the
benchmark and the load harness set. It uses Python's standard library only: the browser tests
run from `make test` on a fresh Debian 12 machine, whose python3 has no pip packages and whose
network may be closed, and the clients need nothing a WebDriver or DevTools library would add.
"""
