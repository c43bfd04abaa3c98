#!/usr/bin/python3
"""Runs Orca with no speech server, its speech written to a file.

Orca logs every utterance as "SPEECH OUTPUT: '...'" on its Python logger
"speech" whether or not a speech server speaks it; this adds a file handler
to that logger, keeps Orca from starting a speech server, and then runs
Orca's own main.

Usage: orca_launcher.py SPEECH_LOG
"""

import logging
import sys

from orca import orca, speech  # noqa: F401 (speech sets up the logger)

if len(sys.argv) != 2:
    sys.exit(__doc__.strip().splitlines()[-1])

handler = logging.FileHandler(sys.argv[1])
handler.setFormatter(logging.Formatter("%(message)s"))
log = logging.getLogger("speech")
log.setLevel(logging.INFO)
log.addHandler(handler)

manager = orca.getSettingsManager()
# No speech factory, so no speech-dispatcher is spawned.
manager.activate(None, {"speechServerFactory": "no-speech-server", "speechFactoryModules": []})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
