INSERT INTO MENSAGENSNFE (ID, CODIGO, TIPO, DESCRICAO_REGRA, MENSAGEMAMIGAVEL)
VALUES (1, '656', 'R', 'Rejeição: Consumo Indevido',
        'A SEFAZ bloqueou temporariamente o envio por excesso de rejeições repetidas. Aguarde o fim do bloqueio para transmitir novamente.');
INSERT INTO MENSAGENSNFE (ID, CODIGO, TIPO, DESCRICAO_REGRA, MENSAGEMAMIGAVEL)
VALUES (2, '806', 'R', 'Rejeição: Operação com ICMS-ST sem informação do CEST',
        'Há produtos com substituição tributária sem o código CEST.');
INSERT INTO MENSAGENSNFE (ID, CODIGO, TIPO, DESCRICAO_REGRA, MENSAGEMAMIGAVEL)
VALUES (3, '854', 'R', 'Rejeição: Unidade Tributável incompatível com o NCM informado',
        'A unidade tributável do produto não corresponde à unidade exigida para o NCM.');
