# make demo: build everything, convert every sample document into
# $(BUILD)/demo/ as a text page and an HTML page, show one of them as text
# and say where the HTML pages are.
DEMO_DIR      = $(BUILD)/demo
DEMO_SAMPLES  = $(sort $(wildcard samples/*.m11))
# The sample shown on the terminal: the letter when there is one.
DEMO_SHOWN    = $(basename $(notdir $(firstword $(filter samples/letter.m11,$(DEMO_SAMPLES)) $(DEMO_SAMPLES))))
M11VIEW       = $(BUILD)/bin/m11view

demo: build
	@mkdir -p $(DEMO_DIR)
	@rm -f $(DEMO_DIR)/*.txt $(DEMO_DIR)/*.html
ifeq ($(strip $(DEMO_SAMPLES)),)
	@echo "There are no samples/*.m11 to convert."
else
	@$(M11VIEW) --format=text -o $(DEMO_DIR) $(DEMO_SAMPLES)
	@$(M11VIEW) --format=html -o $(DEMO_DIR) $(DEMO_SAMPLES)
	@echo
	@echo "==== samples/$(DEMO_SHOWN).m11, as m11view shows it ($(DEMO_DIR)/$(DEMO_SHOWN).txt) ===="
	@echo
	@cat $(DEMO_DIR)/$(DEMO_SHOWN).txt
	@echo
	@echo "==== $(words $(DEMO_SAMPLES)) samples converted into $(DEMO_DIR)/ ===="
	@echo "Text pages:"
	@for f in $(DEMO_SAMPLES); do n=$$(basename $$f .m11); echo "  $(DEMO_DIR)/$$n.txt"; done
	@echo "HTML pages, to open in a browser:"
	@for f in $(DEMO_SAMPLES); do n=$$(basename $$f .m11); echo "  file://$(abspath $(DEMO_DIR))/$$n.html"; done
endif
