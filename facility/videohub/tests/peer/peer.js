// peer.js PORT: the npm package videohub-server listening on 127.0.0.1:PORT, for the client
// device's test. It plays a 41 x 10 hub for hardware control panels: each route a client asks
// for is answered ACK and handed to this script, never applied, so no routing update follows.
// Each one is printed as "route OUTPUT INPUT"; the script ends when its standard input does.
'use strict';

const VideohubServer = require('videohub-server')

const port = Number(process.argv[2])
if (!Number.isInteger(port) || port < 1 || port > 65535) {
    console.log('usage: node peer.js PORT')
    process.exit(2)
}
const server = new VideohubServer()
server.on('error', (error) => {
    console.log('error ' + error.message)
    process.exit(1)
})
server.on('press', (address, output, input) => console.log(`route ${output} ${input}`))
server.start('127.0.0.1', port)
process.stdin.resume()
process.stdin.on('end', () => {
    server.destroy()
    process.exit(0)
})
