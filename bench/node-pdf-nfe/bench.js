// The Node peer of the DANFE benchmark: @alexssmusica/node-pdf-nfe renders
// the DANFE NFC-e of the same authorised nfeProc files that our benchmark
// renders (nfeproc_10.xml, nfeproc_100.xml and nfeproc_500.xml in the samples
// folder).
// Prints one JSON line per size: {"itens": n, "ms_pdf": wall ms per PDF,
// "ms_cpu": the process's CPU ms per PDF}.
//
//   node bench.js <folder with node_modules> <samples folder> <PDFs per size>
const fs = require("fs");
const path = require("path");
const [modulos, amostras, quantasTexto] = process.argv.slice(2);
const { gerarPDF } = require(path.join(modulos, "node_modules/@alexssmusica/node-pdf-nfe"));
const quantas = Number(quantasTexto || 50);

// One whole PDF, until its last byte is written (to memory).
async function umPdf(xml) {
  const doc = await gerarPDF(xml, { cancelada: false });
  return new Promise((ok, erro) => {
    const partes = [];
    doc.on("data", (p) => partes.push(p));
    doc.on("end", () => ok(Buffer.concat(partes)));
    doc.on("error", erro);
    if (typeof doc.end === "function" && !doc._ended) { try { doc.end(); } catch (_) {} }
  });
}

(async () => {
  for (const n of [10, 100, 500]) {
    const xml = fs.readFileSync(path.join(amostras, `nfeproc_${n}.xml`), "utf8");
    const amostra = await umPdf(xml);  // warm-up, and a file to look at
    fs.writeFileSync(path.join(amostras, `node_${n}.pdf`), amostra);
    const inicio = process.hrtime.bigint();
    const cpuInicio = process.cpuUsage();
    for (let i = 0; i < quantas; i++) await umPdf(xml);
    const ms = Number(process.hrtime.bigint() - inicio) / 1e6 / quantas;
    const cpu = process.cpuUsage(cpuInicio);
    const msCpu = (cpu.user + cpu.system) / 1e3 / quantas;
    console.log(JSON.stringify({ itens: n, ms_pdf: ms, ms_cpu: msCpu, bytes: amostra.length }));
  }
})().catch((e) => { console.error(e); process.exit(1); });
