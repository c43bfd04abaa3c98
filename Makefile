# The two commands a newcomer needs: `make run` and `make test`.
PRESET ?= app-release

.PHONY: run test build deps package bench windows windows-test web web-test release

run: build
	build/$(PRESET)/window/orvelin-rating-calc

test: build
	tools/install-deps test
	ctest --preset $(PRESET)

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

deps:
	tools/install-deps build

# The Debian package, in build/$(PRESET).
package: build
	tools/install-deps package
	cmake --build --preset $(PRESET) --target package

bench: build
	tools/install-deps bench
	bench/startup build/$(PRESET)/window/orvelin-rating-calc
	bench/framed build/$(PRESET)/window/orvelin-rating-calc build/bench/bare_window
	bench/instructions build/$(PRESET)/window/orvelin-rating-calc

# The program for 64-bit Windows, zipped with what it needs to run, in
# build/app-windows. The first time on a machine, configuring it also
# cross-builds Qt for Windows (see tools/build-qt-windows).
windows:
	tools/install-deps build windows
	cmake --preset app-windows
	cmake --build --preset app-windows

# The Windows program's tests and the core's, under Wine on Xvfb.
windows-test: windows
	ctest --preset app-windows

# The calculator as one web page that works offline:
# build/web/orvelin-rating-calc.html, and as a site to put on a static host,
# installable as an app: build/web/site.
web:
	tools/install-deps web
	cmake --preset app-web
	cmake --build --preset app-web

# The page's tests, in Debian's chromium, WebKitGTK and Firefox ESR.
web-test: web
	tools/install-deps web-test
	ctest --preset app-web

# Every download, built to be the same bytes on any machine, into dist/ with
# SHA256SUMS (see tools/release).
release:
	tools/release
