// Lists the products of an IFC file as web-ifc, an IFC reader independent of IFC++, sees them:
// every line web-ifc counts as an element (spatial structure, openings and annotations included:
// the caller picks) and every space. One JSON object on standard output, {"schema", "products":
// [{"globalId", "type" ("IfcWall"), "name", "box": [xMin, yMin, zMin, xMax, yMax, zMax] or null}]},
// the box from web-ifc's own geometry in the file's Z-up coordinates.
// Usage: node web-ifc-products.js FILE
'use strict';

const fs = require('fs');
const path = require('path');
const WebIFC = require(path.join(__dirname, 'node_modules', 'web-ifc'));

async function main() {
    const file = process.argv[2];
    if (!file) {
        console.error('usage: node web-ifc-products.js FILE');
        process.exit(2);
    }
    const api = new WebIFC.IfcAPI();
    await api.Init();
    api.SetLogLevel(WebIFC.LogLevel ? WebIFC.LogLevel.LOG_LEVEL_OFF : 6);
    const model = api.OpenModel(new Uint8Array(fs.readFileSync(file)));

    const products = new Map();
    const lines = api.GetAllLines(model);
    for (let i = 0; i < lines.size(); i++) {
        const id = lines.get(i);
        const type = api.GetLineType(model, id);
        if (!api.IsIfcElement(type) && type !== WebIFC.IFCSPACE)
            continue;
        const typeName = api.GetNameFromTypeCode(type);
        const line = api.GetLine(model, id);
        products.set(id, {
            globalId: line.GlobalId ? line.GlobalId.value : null,
            type: typeName,
            name: line.Name ? line.Name.value : null,
            box: null,
            propertySets: {},
        });
    }

    // The value a property holds, with the IFC type web-ifc read it as.
    const valueOf = (property) => {
        const held = property.NominalValue || property.SetPointValue ||
            (property.ListValues && property.ListValues[0]) ||
            (property.EnumerationValues && property.EnumerationValues[0]);
        return held ? {type: held.name || null, value: held.value} : {type: null, value: null};
    };
    const relations = api.GetLineIDsWithType(model, WebIFC.IFCRELDEFINESBYPROPERTIES);
    for (let i = 0; i < relations.size(); i++) {
        const relation = api.GetLine(model, relations.get(i));
        const definition = relation.RelatingPropertyDefinition;
        if (!definition || api.GetLineType(model, definition.value) !== WebIFC.IFCPROPERTYSET)
            continue;
        const set = api.GetLine(model, definition.value);
        const properties = {};
        for (const reference of set.HasProperties || []) {
            const property = api.GetLine(model, reference.value);
            properties[property.Name.value] = {
                kind: api.GetNameFromTypeCode(api.GetLineType(model, reference.value)),
                ...valueOf(property),
            };
        }
        for (const object of relation.RelatedObjects || []) {
            const product = products.get(object.value);
            if (product)
                product.propertySets[set.Name.value] = properties;
        }
    }

    // web-ifc hands geometry over Y-up, as WebGL wants it: (x, y, z) of the file is (x, z, -y).
    const measure = (mesh) => {
        const product = products.get(mesh.expressID);
        if (!product)
            return;
        for (let g = 0; g < mesh.geometries.size(); g++) {
            const placed = mesh.geometries.get(g);
            const geometry = api.GetGeometry(model, placed.geometryExpressID);
            const vertices = api.GetVertexArray(geometry.GetVertexData(), geometry.GetVertexDataSize());
            const m = placed.flatTransformation;
            for (let v = 0; v + 5 < vertices.length; v += 6) {
                const x = vertices[v], y = vertices[v + 1], z = vertices[v + 2];
                const wx = m[0] * x + m[4] * y + m[8] * z + m[12];
                const wy = m[1] * x + m[5] * y + m[9] * z + m[13];
                const wz = m[2] * x + m[6] * y + m[10] * z + m[14];
                const point = [wx, -wz, wy];
                if (!product.box)
                    product.box = [point[0], point[1], point[2], point[0], point[1], point[2]];
                for (let k = 0; k < 3; k++) {
                    product.box[k] = Math.min(product.box[k], point[k]);
                    product.box[k + 3] = Math.max(product.box[k + 3], point[k]);
                }
            }
            geometry.delete();
        }
    };
    api.StreamAllMeshes(model, measure);
    // Spaces are left out of all meshes unless asked for by type.
    api.StreamAllMeshesWithTypes(model, [WebIFC.IFCSPACE], measure);

    const result = {schema: api.GetModelSchema(model), products: [...products.values()]};
    api.CloseModel(model);
    process.stdout.write(JSON.stringify(result) + '\n');
}

main().catch((error) => {
    console.error(error && error.stack ? error.stack : String(error));
    process.exit(1);
});
