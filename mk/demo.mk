# make demo: build everything, convert every sample document into
# $(BUILD)/demo/ as a text page, an HTML page, an OpenDocument text and
# JSON Lines, show one of them as text and say where the others are and
# how to open them.
DEMO_DIR      = $(BUILD)/demo
DEMO_SAMPLES  = $(sort $(wildcard samples/*.m11))
# The sample shown on the terminal: the letter when there is one.
DEMO_SHOWN    = $(basename $(notdir $(firstword $(filter samples/letter.m11,$(DEMO_SAMPLES)) $(DEMO_SAMPLES))))
M11VIEW       = $(BUILD)/bin/m11view

# Lists the output with extension $(1) of every sample, each as $(2)/NAME.$(1).
demo_list = for f in $(DEMO_SAMPLES); do n=$$(basename $$f .m11); echo "  $(2)/$$n.$(1)"; done

DEMO_LOG      = $(BUILD)/build.log

# The build says one line; all it prints goes to $(DEMO_LOG), whose end is
# shown when it fails.
demo-build: deps
	@mkdir -p $(BUILD)
	@echo "Building into $(BUILD)/ (the compiler's output goes to $(DEMO_LOG)) ..."
	@{ $(CONFIGURE) && cmake --build $(BUILD) -j $(JOBS); } > $(DEMO_LOG) 2>&1 || \
	  { tail -n 30 $(DEMO_LOG); echo "The build failed; all of its output is in $(DEMO_LOG)."; exit 1; }
	@echo "Built: $(BUILD)/bin/m11view and $(BUILD)/lib/libvs_m11.so."

.PHONY: demo-build

demo: demo-build
	@mkdir -p $(DEMO_DIR)
	@rm -f $(DEMO_DIR)/*.txt $(DEMO_DIR)/*.html $(DEMO_DIR)/*.odt $(DEMO_DIR)/*.jsonl
ifeq ($(strip $(DEMO_SAMPLES)),)
	@echo "There are no samples/*.m11 to convert."
else
	@$(M11VIEW) --quiet --format=text -o $(DEMO_DIR) $(DEMO_SAMPLES)
	@$(M11VIEW) --quiet --format=html -o $(DEMO_DIR) $(DEMO_SAMPLES)
	@$(M11VIEW) --quiet --format=odt -o $(DEMO_DIR) $(DEMO_SAMPLES)
	@$(M11VIEW) --quiet --format=json -o $(DEMO_DIR) $(DEMO_SAMPLES)
	@echo
	@echo "==== samples/$(DEMO_SHOWN).m11, as m11view shows it ($(DEMO_DIR)/$(DEMO_SHOWN).txt) ===="
	@echo
	@cat $(DEMO_DIR)/$(DEMO_SHOWN).txt
	@echo
	@echo "==== $(words $(DEMO_SAMPLES)) samples converted into $(DEMO_DIR)/ ===="
	@echo "Text pages:"
	@$(call demo_list,txt,$(DEMO_DIR))
	@echo "HTML pages, to open in a browser:"
	@$(call demo_list,html,file://$(abspath $(DEMO_DIR)))
	@echo "OpenDocument texts, to open and edit in LibreOffice:"
	@$(call demo_list,odt,$(DEMO_DIR))
	@echo "  libreoffice $(DEMO_DIR)/$(DEMO_SHOWN).odt"
	@echo "  soffice --headless --convert-to docx --outdir $(DEMO_DIR) $(DEMO_DIR)/$(DEMO_SHOWN).odt   # for Word"
	@echo "  soffice --headless --convert-to pdf --outdir $(DEMO_DIR) $(DEMO_DIR)/$(DEMO_SHOWN).odt    # a PDF to archive"
	@echo "JSON Lines, one record per line (the document, each paragraph, a summary):"
	@$(call demo_list,jsonl,$(DEMO_DIR))
	@echo "  jq -c 'select(.type==\"paragraph\")' $(DEMO_DIR)/$(DEMO_SHOWN).jsonl"
endif
