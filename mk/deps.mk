# Debian packages (mk/debian-packages, by group): every target that compiles
# first makes sure its groups are installed. One dpkg query over the list
# decides; as root the missing ones are installed with apt-get, anyone else
# gets the one `sudo apt-get install -y ...` line to run, and make stops
# before compiling anything. DEPS_CHECK=no skips the check (for tools
# installed some other way than as Debian packages).
DEPS_CHECK ?= yes

need_packages = $(if $(filter yes,$(DEPS_CHECK)),@sh mk/deps.sh need $(1),@:)

.PHONY: deps deps-install deps-hardening deps-bench

# make, make test, make test-sanitize, make test-thread, make demo (the
# ThreadSanitizer runtime comes with g++ too)
deps:
	$(call need_packages,build test)

# make install, which builds no tests
deps-install:
	$(call need_packages,build)

# make fuzz, make memcheck (make test-sanitize needs only gcc's own
# sanitizer runtimes, which come with g++)
deps-hardening:
	$(call need_packages,build test hardening)

# make bench
deps-bench:
	$(call need_packages,build test bench)
