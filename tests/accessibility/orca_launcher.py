#!/usr/bin/python3
"""Runs Orca with no speech synthesiser, what it says written to a file, one
"SPEECH OUTPUT: '...'" line per utterance, and then Orca's own main.

Orca 43 logs every utterance that way on its Python logger "speech" whether
or not a speech server speaks it: this adds a file handler to that logger
and keeps Orca from starting a speech server. Orca 48 has no such logger:
its speech server is speech_log.py, which writes the same lines.

Usage: orca_launcher.py SPEECH_LOG
"""

import logging
import os
import sys

from orca import orca, orca_platform

if len(sys.argv) != 2:
    sys.exit(__doc__.strip().splitlines()[-1])

if int(orca_platform.version.split(".")[0]) < 48:
    from orca import speech  # noqa: F401 (sets up the logger)

    handler = logging.FileHandler(sys.argv[1])
    handler.setFormatter(logging.Formatter("%(message)s"))
    log = logging.getLogger("speech")
    log.setLevel(logging.INFO)
    log.addHandler(handler)
    manager = orca.getSettingsManager()
    # No speech factory, so no speech-dispatcher is spawned.
    manager.activate(None, {"speechServerFactory": "no-speech-server", "speechFactoryModules": []})
    sys.path.insert(0, manager.getPrefsDir())
else:
    from orca import settings_manager

    # Orca finds the speech server by its module's name, on this folder's path.
    import speech_log

    speech_log.log_path = os.path.abspath(sys.argv[1])
    manager = settings_manager.get_manager()
    manager.activate(None, {"speechServerFactory": "speech_log", "speechFactoryModules": []})
    sys.path.insert(0, manager.get_prefs_dir())
sys.exit(orca.main())
