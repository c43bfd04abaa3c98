# The two commands a newcomer needs: `make run` and `make test`.
PRESET ?= release

.PHONY: run test build deps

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
