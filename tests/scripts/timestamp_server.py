"""A local RFC 3161 timestamp server for the signing test: answers each
POSTed TimeStampReq with "openssl ts -reply", signed by the certificate and
key FOLDER/tsa.crt and FOLDER/tsa.key (extended key usage timeStamping,
issued by FOLDER/root.crt). Prints the port it listens on (127.0.0.1), then
serves until it is ended.

  python3 timestamp_server.py FOLDER
"""
import http.server, os, subprocess, sys, tempfile
folder = sys.argv[1]
config = os.path.join(folder, "tsa.cnf")
with open(config, "w") as f:
    f.write(f"""[tsa]
default_tsa = local
[local]
dir = {folder}
serial = {folder}/tsa.serial
signer_cert = {folder}/tsa.crt
certs = {folder}/root.crt
signer_key = {folder}/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512, sha1
accuracy = secs:1
ess_cert_id_alg = sha256
ordering = no
tsa_name = no
ess_cert_id_chain = no
""")
with open(os.path.join(folder, "tsa.serial"), "w") as f:
    f.write("01\n")
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        with tempfile.TemporaryDirectory() as tmp:
            q, r = os.path.join(tmp, "q.tsq"), os.path.join(tmp, "r.tsr")
            open(q, "wb").write(query)
            done = subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile", q, "-out", r],
                                  capture_output=True)
            if done.returncode != 0:
                sys.stderr.write(done.stderr.decode())
                self.send_response(500); self.end_headers(); return
            body = open(r, "rb").read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
