# The window's overlay font (host/window/overlay_font.cc), written from
# DejaVu Sans Mono by packaging/overlay_font.cc. The tree keeps what it
# writes, so no build needs FreeType; run this after changing the tool.
.PHONY: overlay-font
overlay-font: deps-font
	mkdir -p $(BUILD)
	c++ -std=c++20 -O2 $$(pkg-config --cflags freetype2) packaging/overlay_font.cc $$(pkg-config --libs freetype2) \
	  -o $(BUILD)/overlay_font
	$(BUILD)/overlay_font /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf > host/window/overlay_font.cc
