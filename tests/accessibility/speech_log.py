"""A speech server for Orca 48 that speaks nothing and writes each utterance
to a file, one "SPEECH OUTPUT: '...'" line each, as Orca 43's own "speech"
log did. Orca loads it as the factory its speechServerFactory setting names;
orca_launcher.py names it and sets the file.
"""

from orca import speechserver

log_path = None


def _write(text):
    with open(log_path, "a") as log:
        log.write(f"SPEECH OUTPUT: '{text}'\n")


class SpeechServer(speechserver.SpeechServer):
    _server = None

    @staticmethod
    def getFactoryName():
        return "speech log"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.get_speech_server()]

    @staticmethod
    def get_speech_server(info=None):
        if SpeechServer._server is None:
            SpeechServer._server = SpeechServer()
        return SpeechServer._server

    @staticmethod
    def shutdownActiveServers():
        SpeechServer._server = None

    def get_info(self):
        return ["speech log", "speech-log"]

    def getVoiceFamilies(self):
        return []

    def speak(self, text=None, acss=None, interrupt=True):
        if text:
            _write(text)

    def speak_character(self, character, acss=None):
        _write(character)

    def speak_key_event(self, event, acss=None):
        _write(f"{event.get_key_name()} {event.get_locking_state_string()}".strip())

    def say_all(self, utterance_iterator, progress_callback):
        for context, _acss in utterance_iterator:
            _write(context.utterance)
