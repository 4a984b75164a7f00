# tiny: a MicroPython font module, 2 glyphs of 8x8 pixels from code 65, made by glyph13-convert,
# in the layout of font_to_py's modules: horizontally mapped, each row in whole bytes, the most significant bit
# the leftmost pixel; each glyph its width in two bytes, low first, then its rows. Codes out of range draw 0x41 'A'.
version = '0.33'

def height():
    return 8

def baseline():
    return 8

def max_width():
    return 7

def hmap():
    return True

def reverse():
    return False

def monospaced():
    return False

def min_ch():
    return 65

def max_ch():
    return 66

_font =\
b'\x07\x00\x10\x28\x44\x44\x7c\x44\x44\x00\x07\x00\x10\x28\x44\x44'\
b'\x7c\x44\x44\x00\x07\x00\x78\x44\x44\x78\x44\x44\x78\x00'

_index =\
b'\x00\x00\x0a\x00\x14\x00\x1e\x00'

_mvfont = memoryview(_font)
_mvi = memoryview(_index)
ifb = lambda l : l[0] | (l[1] << 8)

def get_ch(ch):
    oc = ord(ch)
    ioff = 2 * (oc - 65 + 1) if oc >= 65 and oc <= 66 else 0
    doff = ifb(_mvi[ioff : ])
    width = ifb(_mvfont[doff : ])
    next_offs = doff + 2 + ((width - 1)//8 + 1) * 8
    return _mvfont[doff + 2:next_offs], 8, width
