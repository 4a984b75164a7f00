# SPDX-License-Identifier: MIT
# The two commands of the README:
#   make run   install what is missing, build, and start the editor in run/
#   make test  install what is missing, build normally and with sanitizers, and run every test;
#              also build as packagers do (Release, and Debian's own flags) to see that it builds
#   make bench the drawing benchmark
#   make probe-figures the probe's right, wrong and missing answers on its pinned font sets
#   make fuzz  every fuzz target for FUZZ_SECONDS seconds (clang's libFuzzer, in build-fuzz/)
#   make soak  SOAK_EVENTS random input events through the whole editor under the sanitizers
#   make deb   the Debian packages glyph13_VERSION_ARCH.deb and glyph13-tools_VERSION_ARCH.deb, in
#              this folder, built as Debian's build machines build them (tests on unless nocheck)
#   make web   install what is missing and build the page: build-web/site/, the editor and the
#              converter for a browser (make test builds it too, and tests it in chromium)
#   make serve build the page and serve it on 127.0.0.1
#   make bench-web the page's figures, measured in headless chromium
.PHONY: run test bench probe-figures build build-asan build-release build-debian deps-run deps-test deps-deb clean fuzz soak \
  deb test-installed web serve test-web browser-tools bench-web

# build/ is the one build of make run, make test and make bench, with its tests and the drawing
# benchmark, so make run installs what all of them need to build.
RUN_PACKAGES := cmake g++ make pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev libfreetype-dev libgtest-dev \
  libbenchmark-dev libsdl2-gfx-dev
# What the converter's tests compare with (fonts and other tools): the packages' build needs them
# too, as Build-Depends <!nocheck> (debian/control), unless it is a nocheck build.
CHECK_PACKAGES := console-setup-linux console-data bdf2psf pcf2bdf otf2bdf xfonts-utils fonts-dejavu-core imagemagick \
  fonts-terminus xfonts-kapl xfonts-base xfonts-75dpi fonts-terminus-otb fonts-misaki
DEB_PACKAGES := $(RUN_PACKAGES) debhelper dpkg-dev lintian desktop-file-utils appstream man-db \
  $(if $(filter nocheck,$(DEB_BUILD_OPTIONS) $(DEB_BUILD_PROFILES)),,$(CHECK_PACKAGES))
TEST_PACKAGES := $(DEB_PACKAGES) $(CHECK_PACKAGES) xvfb xauth xdotool xclip x11-utils autopkgtest licensecheck
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev
# The page is built by Debian's emscripten, whose JavaScript optimizer finds its parser (acorn)
# only through NODE_PATH. Its browser tests run Debian's chromium through puppeteer-core from npm
# (npm itself comes with some builds of node, and from Debian where it did not).
WEB_PACKAGES := cmake g++ make pkg-config emscripten node-acorn
BROWSER_PACKAGES := chromium $(if $(shell command -v npm),,npm)
WEB_ENV := NODE_PATH=/usr/share/nodejs
FUZZ_SECONDS ?= 60
SOAK_EVENTS ?= 1000000
JOBS := $(shell nproc 2>/dev/null || echo 2)

# Installs the Debian packages of $(1) that are not installed yet, with sudo when not root; without
# either, says how to install them.
define install_missing
	@missing=$$(for p in $(1); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done | tr '\n' ' '); \
	missing=$${missing% }; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then sudo=; \
	  elif command -v sudo >/dev/null; then sudo=sudo; \
	  else printf '%s\n' "These Debian packages are missing; install them as root with" "" \
	    "    apt-get install $$missing" "" \
	    "or build without make: cmake -S . -B build && cmake --build build (the README's \"Building it yourself\")."; \
	    exit 1; fi; \
	  echo "Installing Debian packages: $$missing"; \
	  $$sudo apt-get update -q && \
	  $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi
endef

deps-run:
	$(call install_missing,$(RUN_PACKAGES))

deps-test:
	$(call install_missing,$(TEST_PACKAGES))

deps-deb:
	$(call install_missing,$(DEB_PACKAGES))

# Our own builds treat warnings as errors; the builds of packagers below do not.
build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPH13_WERROR=ON -DGLYPH13_BENCH=ON
	cmake --build build -j $(JOBS)

build-asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGLYPH13_WERROR=ON -DGLYPH13_SANITIZE=ON \
	  -DGLYPH13_WINDOW_TEST=OFF
	cmake --build build-asan -j $(JOBS)

# A plain release build, as most packagers configure it.
build-release:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
	cmake --build build-release -j $(JOBS)

# Debian's own build: no build type of ours, the flags from dpkg-buildflags (hardening included).
build-debian:
	CFLAGS="$$(dpkg-buildflags --get CFLAGS)" \
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  cmake -S . -B build-debian -DCMAKE_BUILD_TYPE=None
	cmake --build build-debian -j $(JOBS)

# run/ keeps the user's font and palette between runs; it is seeded only with what is missing.
run: deps-run build
	mkdir -p run
	for f in fnt8x8.fnt mode13h.pal; do [ -e run/$$f ] || cp build/defaults/$$f run/; done
	cd run && ../build/glyph13

test: deps-test build build-asan build-release build-debian web
	ctest --test-dir build --output-on-failure -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory deb
	tests/package_test.sh build-deb/glyph13_*.deb build-deb/glyph13-tools_*.deb
	$(MAKE) --no-print-directory test-installed
	$(MAKE) --no-print-directory test-web
	tests/licence_test.sh

# The Debian packages glyph13 and glyph13-tools, built as Debian's build machines build them: from
# the source package (dpkg-source, which leaves out what debian/source/options names), unpacked
# into a temporary folder, as an ordinary user (nobody, when make runs as root), with the tests of
# dh_auto_test unless DEB_BUILD_OPTIONS or DEB_BUILD_PROFILES says nocheck. The source package,
# the packages, the .buildinfo and the .changes land in build-deb/; the packages are copied here.
deb: deps-deb
	rm -rf build-deb glyph13_*.deb glyph13-tools_*.deb
	mkdir build-deb
	cd build-deb && dpkg-source --build $(CURDIR)
	@set -e; work=$$(mktemp -d); trap 'rm -rf "$$work"' EXIT; chmod 755 "$$work"; \
	dpkg-source --extract build-deb/glyph13_*.dsc "$$work/glyph13" >/dev/null; \
	if [ "$$(id -u)" = 0 ]; then chown -R nobody: "$$work"; as_user="runuser -u nobody --"; else as_user=; fi; \
	echo "Building the packages in $$work as $$($$as_user id -un)"; \
	(cd "$$work/glyph13" && $$as_user env HOME="$$work" DEB_BUILD_PROFILES="$(DEB_BUILD_PROFILES)" \
	  DEB_BUILD_OPTIONS="$(DEB_BUILD_OPTIONS) parallel=$(JOBS)" dpkg-buildpackage -us -uc -b); \
	cp "$$work"/*.deb "$$work"/*.buildinfo "$$work"/*.changes build-deb/
	cp build-deb/glyph13_*.deb build-deb/glyph13-tools_*.deb .

# The packages' own tests (debian/tests/control), through autopkgtest on this machine, which
# installs the packages: as root only, and they are purged again afterwards.
test-installed:
	@if [ "$$(id -u)" != 0 ]; then echo "autopkgtest: skipped, installing the packages needs root"; exit 0; fi; \
	for p in glyph13 glyph13-tools; do \
	  if dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed'; then \
	    echo "$$p is already installed on this machine; autopkgtest would replace it"; exit 1; fi; done; \
	status=0; autopkgtest build-deb/glyph13_*.deb build-deb/glyph13-tools_*.deb $(CURDIR) -- null || status=$$?; \
	DEBIAN_FRONTEND=noninteractive apt-get purge -y -q glyph13 glyph13-tools >/dev/null; exit $$status

# Built for size: the page is downloaded on every first visit, and the editor's loop has time to spare.
web:
	$(call install_missing,$(WEB_PACKAGES))
	$(WEB_ENV) emcmake cmake -S . -B build-web -DGLYPH13_BACKEND=web -DCMAKE_BUILD_TYPE=MinSizeRel -DGLYPH13_WERROR=ON
	$(WEB_ENV) cmake --build build-web -j $(JOBS)

serve: web
	node tests/web/serve.js build-web/site

# The page in chromium, compared with glyph13-replay runs of the native build; puppeteer-core at
# the versions of tests/web/package-lock.json, in build-web/npm.
BROWSER_ENV := NODE_PATH=$(CURDIR)/build-web/npm/node_modules
browser-tools: web
	$(call install_missing,$(BROWSER_PACKAGES))
	mkdir -p build-web/npm
	cp tests/web/package.json tests/web/package-lock.json build-web/npm/
	cd build-web/npm && npm ci --no-audit --no-fund --loglevel=error

test-web: build browser-tools
	$(BROWSER_ENV) node --test tests/web/*_test.js

# The page's figures of docs/figures.md: weight, first picture, key latency, canvas uploads.
bench-web: build browser-tools
	$(BROWSER_ENV) node bench/measure_web.js

# The drawing benchmark: every routine against memset/memcpy and SDL2, then a table of ratios.
bench: deps-test build
	build/drawing_bench

# The probe's right, wrong and missing answers on its three pinned font sets (docs/convert.md);
# the fresh set's fonts come from console-cyrillic, which nothing else needs.
PROBE_PACKAGES := console-cyrillic
probe-figures: deps-test build
	$(call install_missing,$(PROBE_PACKAGES))
	for set in heldout tuning fresh; do python3 bench/probe_heldout.py --set $$set --jobs $(JOBS) || exit 1; done

# The fuzz targets, built by clang with AddressSanitizer and UndefinedBehaviorSanitizer, each run
# for FUZZ_SECONDS on a copy of its corpus; a finding fails the run (see fuzz/run.sh).
fuzz:
	$(call install_missing,$(TEST_PACKAGES) $(FUZZ_PACKAGES))
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DGLYPH13_FUZZ=ON -DGLYPH13_SANITIZE=ON -DGLYPH13_WINDOW_TEST=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# The long soak, under AddressSanitizer and UndefinedBehaviorSanitizer.
soak: deps-test build-asan
	build-asan/glyph13-soak --events $(SOAK_EVENTS)
	build-asan/glyph13-soak --extended --events $(SOAK_EVENTS)

clean:
	rm -rf build build-asan build-release build-debian build-fuzz build-web build-deb glyph13_*.deb \
	  glyph13-tools_*.deb
