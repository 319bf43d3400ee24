# Runs the screen reader Orca with every utterance written, as it speaks it, one line
# each, to the file given first: its own speech log goes only to memory, and its debug
# file only now and then to disk.  Usage: orca_speech.py SPEECH_FILE [orca options]
import logging
import runpy
import sys

handler = logging.FileHandler(sys.argv.pop(1), mode="w")
handler.setFormatter(logging.Formatter("%(message)s"))
logging.getLogger("speech").addHandler(handler)
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
