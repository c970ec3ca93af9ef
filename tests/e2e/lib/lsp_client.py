# A small language client for the end-to-end tests: starts a server command, frames JSON
# messages with Content-Length headers, and reads the server's messages back, keeping the
# notifications that arrive while it waits for an answer.
import json
import os
import select
import subprocess
import time


class Client:
    def __init__(self, command, env=None):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=env)
        self.buffer = b""
        self.next_id = 1
        self.notifications = []

    def send_bytes(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.send_bytes(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def request(self, method, params=None):
        request_id = self.next_id
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": request_id, "method": method, "params": params or {}})
        return self.answer(request_id)

    def notify(self, method, params=None):
        self.send({"jsonrpc": "2.0", "method": method, "params": params or {}})

    def read_message(self, timeout=20.0):
        deadline = time.monotonic() + timeout
        while True:
            header_end = self.buffer.find(b"\r\n\r\n")
            if header_end >= 0:
                header = self.buffer[:header_end].decode()
                length = int(header.split("Content-Length:")[1].split("\r\n")[0])
                start = header_end + 4
                if len(self.buffer) - start >= length:
                    body = self.buffer[start:start + length]
                    self.buffer = self.buffer[start + length:]
                    return json.loads(body)
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no message from the server")
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 65536)
                if not chunk:
                    raise EOFError("the server closed its output")
                self.buffer += chunk

    def answer(self, request_id, timeout=20.0):
        while True:
            message = self.read_message(timeout)
            if message.get("id") == request_id and "method" not in message:
                return message
            self.notifications.append(message)

    def next_notification(self, method, timeout=20.0):
        for i, message in enumerate(self.notifications):
            if message.get("method") == method:
                return self.notifications.pop(i)
        while True:
            message = self.read_message(timeout)
            if message.get("method") == method:
                return message
            self.notifications.append(message)

    def initialize(self, encodings=None):
        capabilities = {}
        if encodings:
            capabilities["general"] = {"positionEncodings": encodings}
        answer = self.request("initialize", {"processId": os.getpid(), "rootUri": None,
                                             "capabilities": capabilities})
        self.notify("initialized")
        return answer

    def finish(self, timeout=20.0):
        """Closes the server's input and waits for it: (status, standard error)."""
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass
        status = self.process.wait(timeout)
        return status, self.process.stderr.read().decode()
